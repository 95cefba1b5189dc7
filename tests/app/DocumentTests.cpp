// The document's own small work: export separators, date patterns, clearing the data.
#include "AppFixture.h"

#include "platform/Locale.h"
#include "table/TableView.h"

namespace {

// Checks values the document derives on its own (export separators, date patterns) and how it
// clears its data and finds its views again. The first two tests construct a CCorvantaDoc
// directly; the last two go through the started program, because clearing also touches the frame,
// the title and the message prompts. LocaleOverride ties the override to a scope, so a failed
// check cannot carry a locale into the next test. It must be alive before the document is
// constructed, since the separators are read straight after construction.
class LocaleOverride {
public:
    explicit LocaleOverride(const std::string& decimal) { SetLocaleOverride(decimal); }
    ~LocaleOverride() { SetLocaleOverride(""); }
};

}  // namespace

TEST(Document, ExportSeparatorsFromTheLocaleUnlessIgnored)
{
    ProgramFolderScope home;
    {
        LocaleOverride comma(",");
        CCorvantaDoc doc;
        EXPECT_EQ(doc.ExportDecimalPoint, ",");
        EXPECT_EQ(doc.ExportListSeparator, ";");

        // The comma override is still active here, so the change from "," and ";" to "." and ","
        // can only come from the setting. ApplyRegionalSeparators has to run after the setting is
        // changed.
        doc.Settings.IgnoreRegionalSettings = 1;
        doc.ApplyRegionalSeparators();
        EXPECT_EQ(doc.ExportDecimalPoint, ".");
        EXPECT_EQ(doc.ExportListSeparator, ",");
    }
    LocaleOverride point(".");
    CCorvantaDoc doc;
    EXPECT_EQ(doc.ExportDecimalPoint, ".");
    EXPECT_EQ(doc.ExportListSeparator, ",");
}

TEST(Document, DateFormatPatterns)
{
    ProgramFolderScope home;
    // Graph holds the pattern with its separators in quotes, Export the same pattern without
    // quotes. Length counts the characters of Export: "dd-mm-yy" gives 8, "dd-mmm-yy" gives 9.
    struct Case {
        WORD Format;
        const char* Graph;
        const char* Export;
        short Length;
    };
    const Case cases[] = {
        {0, "dd\"-\"mm\"-\"yy", "dd-mm-yy", 8},
        {1, "mm\"-\"dd\"-\"yy", "mm-dd-yy", 8},
        {2, "dd\"-\"mmm\"-\"yy", "dd-mmm-yy", 9},
        {3, "mmm\"-\"dd\"-\"yy", "mmm-dd-yy", 9},
        {4, "", "", 0},
    };
    // One document serves all rows, so the last row also proves that an unknown format empties the
    // patterns left by format 3 instead of keeping them.
    CCorvantaDoc doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        doc.Settings.DateFormat = c.Format;
        doc.BuildDateFormatPatterns();
        EXPECT_EQ(doc.DateFormatPattern, c.Graph);
        EXPECT_EQ(doc.ExportDateFormat, c.Export);
        EXPECT_EQ(doc.DateFormatPatternLength, c.Length);
    }
}

using DocumentData = StartedProgram;

TEST_F(DocumentData, ClearDataAsksOnlyForChangedDataAndCancelKeepsIt)
{
    ASSERT_TRUE(Start());
    Frame().EnableDataCommands(TRUE);
    Doc().DataTree.AddDataSet(5, "Pharmacy");

    Doc().DataChanged = 1;
    // Cancel makes ClearData return FALSE before anything is touched: the data set stays and
    // saving stays enabled.
    Prompts.MessageAnswers = {IDCANCEL};
    EXPECT_FALSE(Doc().ClearData(TRUE));
    EXPECT_EQ(Doc().DataTree.GetCount(), 1);
    EXPECT_EQ(Frame().DataSaveEnabled, 1);

    Prompts.MessageAnswers = {IDNO};
    EXPECT_TRUE(Doc().ClearData(TRUE));
    EXPECT_EQ(Doc().DataTree.GetCount(), 0);
    EXPECT_EQ(Frame().DataSaveEnabled, 0);
    EXPECT_EQ(Frame().GetMessageText(), "Data cleared");
    EXPECT_EQ(Doc().GetTitle(), "Wendmark");
    // The log runs over both calls, so two equal entries mean one question per call.
    EXPECT_EQ(Prompts.Messages(), (std::vector<std::string>{"Data has changed. Do you want to save the changes?",
                                                            "Data has changed. Do you want to save the changes?"}));

    // Unchanged data: no question.
    Doc().DataTree.AddDataSet(6, "Lab");
    Doc().DataChanged = 0;
    EXPECT_TRUE(Doc().ClearData(TRUE));
    EXPECT_EQ(Prompts.Messages().size(), 2u);
}

TEST_F(DocumentData, CacheViewPointersKeepsViewsAndRefreshesTheCommunicationView)
{
    ASSERT_TRUE(Start());
    Doc().DataChanged = 1;
    CTableView* table = Doc().TableView;
    CCommView* comm = Doc().CommView;
    // Only this pointer is dropped, so the last check proves that it was looked up again, while
    // the table pointer must come through unchanged.
    Doc().CommView = nullptr;
    Doc().CacheViewPointers();
    EXPECT_EQ(Doc().DataChanged, 0);
    EXPECT_EQ(Doc().TableView.data(), table);
    EXPECT_EQ(Doc().CommView, comm);
}
