/*
 * Runs the message, path and colour prompts against three answerers: the default one, which
 * cancels, a CScriptedPrompts that plays back prepared answers, and nested scripts. Free functions
 * such as ShowMessage and the object from Prompts() reach the same current answerer, which
 * CPromptsScope swaps in and puts back when it ends. A script takes its answers from separate
 * queues for messages, paths, colours and check boxes, cancels once a queue is empty, and logs the
 * calls it gets.
 */
#include "platform/Prompts.h"

#include <gtest/gtest.h>

TEST(Prompts, DefaultAnswersCancelToEverything)
{
    // A null pointer selects the default answerer, whatever was set before.
    SetPrompts(nullptr);
    BOOL flag = TRUE;
    EXPECT_EQ(ShowMessage("hello", MSG_TYPE_YES_NO), IDCANCEL);
    EXPECT_EQ(ShowMessageWithCheck("hello", MSG_TYPE_OK, &flag), IDCANCEL);
    // A cancelled box leaves the caller's flag alone.
    EXPECT_EQ(flag, TRUE);
    EXPECT_EQ(Prompts().OpenFile("t", {}, ""), std::nullopt);
    EXPECT_EQ(Prompts().SaveFile("t", {}, ""), std::nullopt);
    EXPECT_EQ(Prompts().ChooseFolder("t", ""), std::nullopt);
    EXPECT_EQ(Prompts().ChooseColor(0), std::nullopt);
}

TEST(Prompts, ScriptAnswersInOrderThenCancels)
{
    CScriptedPrompts script;
    script.MessageAnswers = {IDYES, ID_MSG_SAVE};
    // Open, save and folder prompts share this queue. OpenFile takes the first path, SaveFile the
    // nullopt, which is a scripted cancel, and ChooseFolder the third, so the second OpenFile
    // finds it empty.
    script.PathAnswers = {std::string("/tmp/a.cvd"), std::nullopt, std::string("/tmp/folder")};
    script.ColorAnswers = {MakeRgb(1, 2, 3)};
    CPromptsScope scope(&script);

    EXPECT_EQ(ShowMessage("first", MSG_TYPE_YES_NO), IDYES);
    EXPECT_EQ(ShowMessage("second", MSG_TYPE_DELETE_SAVE_CANCEL), ID_MSG_SAVE);
    EXPECT_EQ(ShowMessage("third"), IDCANCEL);
    EXPECT_EQ(Prompts().OpenFile("Open", {{"Corvanta Data Files (*.cvd)", "*.cvd"}}, ""), "/tmp/a.cvd");
    EXPECT_EQ(Prompts().SaveFile("Save As", {}, ""), std::nullopt);
    EXPECT_EQ(Prompts().ChooseFolder("Data folder", ""), "/tmp/folder");
    EXPECT_EQ(Prompts().OpenFile("Again", {}, ""), std::nullopt);
    EXPECT_EQ(Prompts().ChooseColor(0), MakeRgb(1, 2, 3));
    EXPECT_EQ(Prompts().ChooseColor(0), std::nullopt);

    EXPECT_EQ(script.Messages(), (std::vector<std::string>{"first", "second", "third"}));
    // Cancelled calls are logged too, and colour prompts carry an empty text.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"message", "first"}, {"message", "second"}, {"message", "third"}, {"open", "Open"}, {"save", "Save As"},
        {"folder", "Data folder"}, {"open", "Again"}, {"color", ""}, {"color", ""}};
    // Fatal on a mismatch, because the loop indexes Log by the expected size.
    ASSERT_EQ(script.Log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script.Log[i].Kind, expected[i].first) << i;
        EXPECT_EQ(script.Log[i].Text, expected[i].second) << i;
    }
    EXPECT_EQ(script.Log[0].Type, MSG_TYPE_YES_NO);
    EXPECT_EQ(script.Log[1].Type, MSG_TYPE_DELETE_SAVE_CANCEL);
}

TEST(Prompts, CheckFlagRules)
{
    CScriptedPrompts script;
    CPromptsScope scope(&script);

    // TRUE: the box is shown and the scripted tick clears the flag.
    BOOL flag = TRUE;
    // The scripted value is what the flag ends up holding.
    script.CheckAnswers = {FALSE};
    script.MessageAnswers = {IDOK};
    EXPECT_EQ(ShowMessageWithCheck("note", MSG_TYPE_OK, &flag), IDOK);
    EXPECT_EQ(flag, FALSE);
    EXPECT_EQ(script.Log.back().CheckBox, TRUE);

    // FALSE: no box, the flag stays FALSE and the check answer is not used up.
    script.CheckAnswers = {TRUE};
    ShowMessageWithCheck("note", MSG_TYPE_OK, &flag);
    EXPECT_EQ(flag, FALSE);
    EXPECT_EQ(script.Log.back().CheckBox, FALSE);
    // Had the box been shown, the TRUE would have been taken and the flag would no longer be
    // FALSE.
    EXPECT_EQ(script.CheckAnswers.size(), 1u);

    // Box shown but nothing scripted: the flag is left as it was.
    flag = TRUE;
    script.CheckAnswers.clear();
    ShowMessageWithCheck("note", MSG_TYPE_OK, &flag);
    EXPECT_EQ(flag, TRUE);
    EXPECT_EQ(script.Log.back().CheckBox, TRUE);

    // A plain message never takes a check answer.
    script.CheckAnswers = {FALSE};
    ShowMessage("plain");
    EXPECT_EQ(script.CheckAnswers.size(), 1u);
    EXPECT_EQ(script.Log.back().CheckBox, FALSE);

    // No flag at all behaves as a plain message.
    ShowMessageWithCheck("null flag", MSG_TYPE_OK, nullptr);
    EXPECT_EQ(script.Log.back().CheckBox, FALSE);
}

TEST(Prompts, ScopesNestAndRestore)
{
    CScriptedPrompts outer, inner;
    outer.MessageAnswers = {IDNO};
    {
        CPromptsScope a(&outer);
        {
            CPromptsScope b(&inner);
            EXPECT_EQ(&Prompts(), &inner);
            ShowMessage("to inner");
        }
        EXPECT_EQ(&Prompts(), &outer);
        // IDNO is still there because the earlier message went to inner and used nothing from
        // outer.
        EXPECT_EQ(ShowMessage("to outer"), IDNO);
    }
    EXPECT_EQ(inner.Messages(), std::vector<std::string>{"to inner"});
    EXPECT_EQ(outer.Messages(), std::vector<std::string>{"to outer"});
    // With both scopes ended the default answers again.
    EXPECT_EQ(ShowMessage("default"), IDCANCEL);
}
