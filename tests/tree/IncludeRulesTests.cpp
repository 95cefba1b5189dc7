// The source tree keeps its layers: every #include under src/ points down. Platform
// includes nothing of ours above it; core no storage or logger; storage no logger; logger
// nothing of the windows; the graph and the table no header of app/ but the narrow
// interfaces they are given (app/...Interface.h, which in turn include nothing else of
// app/); and no view includes another view's header or the main frame's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file of src/ (its path below src/, with "/") and what it includes.
struct SourceFile {
    std::string Path;
    std::vector<std::string> Includes;
};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The folders of src/ whose headers are ours (an include of <app/...> counts as well).
const std::vector<std::string>& OurFolders()
{
    static const std::vector<std::string> folders = {"platform/", "core/", "storage/", "logger/",
                                                     "graph/",    "table/", "reports/", "users/", "app/"};
    return folders;
}

bool IsOurs(const std::string& include)
{
    const auto& folders = OurFolders();
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return StartsWith(include, f); });
}

// A narrow interface of app/ that the graph and the table may include: app/NameInterface.h.
bool IsViewInterface(const std::string& include)
{
    static const std::regex pattern(R"(app/[A-Za-z]+Interface\.h)");
    return std::regex_match(include, pattern);
}

struct LayerRule {
    std::string Folder;                  // the files below src/Folder
    std::vector<std::string> Forbidden;  // may not include below these
};

const std::vector<LayerRule>& LayerRules()
{
    static const std::vector<LayerRule> rules = {
        {"platform/", {"core/", "storage/", "logger/", "graph/", "table/", "reports/", "users/", "app/"}},
        {"core/", {"storage/", "logger/", "graph/", "table/", "reports/", "users/", "app/"}},
        {"storage/", {"logger/", "graph/", "table/", "reports/", "users/", "app/"}},
        {"logger/", {"graph/", "table/", "reports/", "users/", "app/"}},
        {"graph/", {"app/"}},
        {"table/", {"app/"}},
    };
    return rules;
}

// The views that show the data, each by its header, and the main frame's header.
const std::vector<std::string>& ViewHeaders()
{
    static const std::vector<std::string> headers = {"app/DataTreeView.h", "graph/GraphView.h", "table/TableView.h"};
    return headers;
}
constexpr const char* MAIN_FRAME_HEADER = "app/MainFrame.h";

// The file's name without its extension, below src/ ("graph/GraphView").
std::string Stem(const std::string& path)
{
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// Why `path` may not include `include`; nothing when it may.
std::optional<std::string> Breach(const std::string& path, const std::string& include)
{
    if (!IsOurs(include))
        return std::nullopt;
    for (const LayerRule& rule : LayerRules()) {
        if (!StartsWith(path, rule.Folder))
            continue;
        for (const std::string& forbidden : rule.Forbidden) {
            if (!StartsWith(include, forbidden))
                continue;
            const bool given = forbidden == "app/" && (rule.Folder == "graph/" || rule.Folder == "table/") &&
                               IsViewInterface(include);
            if (!given)
                return rule.Folder + " may not include " + forbidden;
        }
    }
    // A narrow interface stays narrow: nothing of app/ but another interface.
    if (IsViewInterface(path) && StartsWith(include, "app/") && !IsViewInterface(include))
        return std::string("an interface of app/ may include no other header of app/");
    // A view knows no other view and not the main frame.
    const auto& views = ViewHeaders();
    const bool isView = std::any_of(views.begin(), views.end(), [&](const std::string& h) { return Stem(h) == Stem(path); });
    if (isView) {
        if (include == MAIN_FRAME_HEADER)
            return std::string("a view may not include the main frame");
        if (std::find(views.begin(), views.end(), include) != views.end() && Stem(include) != Stem(path))
            return std::string("a view may not include another view");
    }
    return std::nullopt;
}

// Every source and header file below src/ with its includes, in path order.
std::vector<SourceFile> ReadSourceTree(const fs::path& root)
{
    static const std::regex includeLine(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        SourceFile file;
        file.Path = fs::relative(entry.path(), root).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (line.find("include") != std::string::npos && std::regex_search(line, match, includeLine))
                file.Includes.push_back(match[1].str());
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.Path < b.Path; });
    return files;
}

}  // namespace

TEST(IncludeRules, EveryIncludeUnderSrcPointsDown)
{
    const fs::path root(CORVANTA_SOURCE_TREE);
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const std::vector<SourceFile> files = ReadSourceTree(root);

    // The tree was read: the layers and the views are all there.
    for (const char* known : {"platform/Types.h", "core/DataTree.h", "storage/Settings.h", "logger/Tarsenix.h",
                              "graph/GraphView.cpp", "table/TableView.cpp", "app/DataTreeView.cpp",
                              "app/ViewDocumentInterface.h", "app/ViewFrameInterface.h"}) {
        const bool found =
            std::any_of(files.begin(), files.end(), [&](const SourceFile& file) { return file.Path == known; });
        EXPECT_TRUE(found) << known << " not read";
    }

    std::vector<std::string> breaches;
    for (const SourceFile& file : files)
        for (const std::string& include : file.Includes)
            if (const auto why = Breach(file.Path, include))
                breaches.push_back(file.Path + " includes " + include + ": " + *why);
    std::string report;
    for (const std::string& line : breaches)
        report += "\n  " + line;
    EXPECT_TRUE(breaches.empty()) << report;
}

TEST(IncludeRules, TheRulesTellABreachFromAnAllowedInclude)
{
    struct Case {
        const char* File;
        const char* Include;
        bool Breach;
    };
    const Case cases[] = {
        {"storage/CorvantaFile.cpp", "logger/CommView.h", true},
        {"platform/qt/QtPrompts.cpp", "app/MsgDialog.h", true},
        {"platform/Timer.cpp", "core/PreciseTime.h", true},
        {"core/DataTree.cpp", "storage/Settings.h", true},
        {"logger/Tarsenix.cpp", "graph/GraphView.h", true},
        {"logger/dialogs/FetchProgressDialog.cpp", "app/CorvantaDoc.h", true},
        {"table/grid/GridCtrl.cpp", "app/CommandIds.h", true},
        {"graph/GraphView.cpp", "app/MainFrame.h", true},
        {"graph/GraphView.cpp", "app/DataTreeView.h", true},
        {"graph/GraphView.cpp", "table/TableView.h", true},
        {"app/DataTreeView.cpp", "graph/GraphView.h", true},
        {"app/DataTreeView.cpp", "app/MainFrame.h", true},
        {"app/ViewFrameInterface.h", "app/CommandIds.h", true},
        // Allowed: down the layers, the narrow interfaces, a view's own header, the system's.
        {"logger/Tarsenix.h", "storage/Settings.h", false},
        {"storage/Settings.h", "core/DataTree.h", false},
        {"graph/GraphView.cpp", "app/ViewDocumentInterface.h", false},
        {"table/TableView.cpp", "app/ViewDocumentInterface.h", false},
        {"app/ViewDocumentInterface.h", "app/ViewFrameInterface.h", false},
        {"graph/GraphView.cpp", "graph/GraphView.h", false},
        {"app/CorvantaDoc.cpp", "graph/GraphView.h", false},
        {"app/MainFrame.cpp", "table/TableView.h", false},
        {"platform/qt/QtPrompts.cpp", "platform/qt/MsgDialog.h", false},
        {"core/DataTree.h", "vector", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " -> " + c.Include);
        EXPECT_EQ(Breach(c.File, c.Include).has_value(), c.Breach);
    }
}
