/*
 * Sends message boxes and the file, folder and colour choosers through one replaceable pointer,
 * which starts at an object that cancels everything. The scripted prompts log each request and
 * answer it from queues, falling back to a cancel when a queue is empty. A scope object installs
 * other prompts for its lifetime and then puts the earlier ones back.
 */
#include "platform/Prompts.h"

namespace {

// Answers Cancel to everything until the program installs its own prompts.
class CCancelPrompts : public IPrompts {
public:
    int MessageBox(const std::string&, UINT, BOOL*) override { return IDCANCEL; }
    std::optional<std::string> OpenFile(const std::string&, const std::vector<FileFilter>&,
                                        const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> SaveFile(const std::string&, const std::vector<FileFilter>&,
                                        const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<COLORREF> ChooseColor(COLORREF) override { return std::nullopt; }
};

CCancelPrompts g_cancelPrompts;
// Not owned: installed prompts must outlive their time here. It is never null, so Prompts() can
// dereference it unchecked.
IPrompts* g_prompts = &g_cancelPrompts;

template <typename T>
T TakeFront(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // The value is moved out before pop_front destroys the element it came from.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

IPrompts& Prompts()
{
    return *g_prompts;
}

void SetPrompts(IPrompts* prompts)
{
    g_prompts = prompts ? prompts : &g_cancelPrompts;
}

int ShowMessage(const std::string& text, UINT type)
{
    return Prompts().MessageBox(text, type, nullptr);
}

int ShowMessageWithCheck(const std::string& text, UINT type, BOOL* flag)
{
    // The check box appears only while the flag is still TRUE; once FALSE it stays so.
    BOOL* showAgain = (flag && *flag == TRUE) ? flag : nullptr;
    // With a FALSE flag the message is still shown, only without the check box, and the flag is
    // left alone.
    return Prompts().MessageBox(text, type, showAgain);
}

// ---------------------------------------------------------------------------- scripted

std::vector<std::string> CScriptedPrompts::Messages() const
{
    std::vector<std::string> texts;
    for (const auto& shown : Log) {
        if (shown.Kind == "message")
            texts.push_back(shown.Text);
    }
    return texts;
}

int CScriptedPrompts::MessageBox(const std::string& text, UINT type, BOOL* showAgain)
{
    // Logged before an answer is taken, so a request that finds its queue empty is recorded too.
    // The fourth value tells whether a check box was offered.
    Log.push_back({"message", text, type, showAgain ? TRUE : FALSE, std::string()});
    // A check answer is used up only by a message that offers the box; others leave it queued.
    // With none queued the flag keeps its value.
    if (showAgain && !CheckAnswers.empty()) {
        *showAgain = CheckAnswers.front();
        CheckAnswers.pop_front();
    }
    return TakeFront(MessageAnswers, IDCANCEL);
}

std::optional<std::string> CScriptedPrompts::OpenFile(const std::string& title, const std::vector<FileFilter>&,
                                                      const std::string& initialPath)
{
    Log.push_back({"open", title, 0, FALSE, initialPath});
    // Open, save and folder requests draw on the same queue, so paths must be queued in the order
    // the requests come: with "/a" and "/b" queued, an OpenFile followed by a ChooseFolder gets
    // "/a", then "/b".
    return TakeFront<std::optional<std::string>>(PathAnswers, std::nullopt);
}

std::optional<std::string> CScriptedPrompts::SaveFile(const std::string& title, const std::vector<FileFilter>&,
                                                      const std::string& initialPath)
{
    Log.push_back({"save", title, 0, FALSE, initialPath});
    return TakeFront<std::optional<std::string>>(PathAnswers, std::nullopt);
}

std::optional<std::string> CScriptedPrompts::ChooseFolder(const std::string& title, const std::string& initialFolder)
{
    Log.push_back({"folder", title, 0, FALSE, initialFolder});
    return TakeFront<std::optional<std::string>>(PathAnswers, std::nullopt);
}

std::optional<COLORREF> CScriptedPrompts::ChooseColor(COLORREF)
{
    Log.push_back({"color", std::string(), 0, FALSE, std::string()});
    return TakeFront<std::optional<COLORREF>>(ColorAnswers, std::nullopt);
}

// ---------------------------------------------------------------------------- scope

CPromptsScope::CPromptsScope(IPrompts* prompts) : Previous(&Prompts())
{
    // Previous is read in the initialiser, before this call overwrites the pointer it must
    // remember.
    SetPrompts(prompts);
}

CPromptsScope::~CPromptsScope()
{
    // Nested scopes must end in reverse order of their creation, or an outer scope's prompts would
    // be put back after that scope has ended.
    SetPrompts(Previous);
}
