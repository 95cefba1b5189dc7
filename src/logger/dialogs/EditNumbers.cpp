/*
 * Turns the text of edits into numbers and back, and runs functions when an edit gains or loses
 * the focus. LeadingNumber and WholeNumber share NumberAt, which reads one number and reports
 * where it ends; the first ignores what follows, the second refuses anything but blanks there.
 * CFocusWatcher is an event filter that looks up the functions of a box in its Boxes map.
 */
#include "logger/dialogs/EditNumbers.h"

#include "core/CommonHelpers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <cstddef>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The number at text[from], a sign allowed; `used` is where it ends.
std::optional<double> NumberAt(const std::string& text, std::size_t from, std::size_t& used)
{
    std::size_t at = from;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // from_chars takes no sign of its own here: "+-1" is no number.
    if (at >= text.size() || text[at] == '+' || text[at] == '-')
        return std::nullopt;
    double value = 0.0;
    // from_chars also takes 1e3, inf and nan; isfinite drops the last two, and an overflowing
    // 1e999 comes back with an error code.
    const std::from_chars_result result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    used = static_cast<std::size_t>(result.ptr - text.data());
    return negative ? -value : value;
}

}  // namespace

double LeadingNumber(const QString& text)
{
    std::size_t used = 0;
    return NumberAt(text.toStdString(), 0, used).value_or(0.0);
}

// "12,5" gives nothing here, because the comma is left over, while LeadingNumber reads it as 12.
std::optional<double> WholeNumber(const QString& text)
{
    const std::string s = text.toStdString();
    std::size_t used = 0;
    const std::optional<double> value = NumberAt(s, 0, used);
    if (!value)
        return std::nullopt;
    while (used < s.size() && IsBlank(s[used]))
        ++used;
    if (used != s.size())
        return std::nullopt;
    return value;
}

std::optional<long long> WholeInteger(const QString& text)
{
    bool ok = false;
    // ok is false for "5.0", for an empty text and for a number too large for long long.
    const long long value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

void SetEditText(QLineEdit* edit, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    // setText would move the cursor to the end even for an unchanged text.
    if (edit->text() != shown)
        edit->setText(shown);
}

double ReadEditNumber(QLineEdit* edit, int decimals)
{
    const double value = LeadingNumber(edit->text());
    SetEditText(edit, FormatNumber(value, decimals));
    // Returned as read, not as rounded: with three decimals 3.14159 shows as 3.142 and returns
    // 3.14159.
    return value;
}

void CFocusWatcher::Watch(QWidget* box, std::function<void()> gotFocus, std::function<void()> lostFocus)
{
    // Watching a box again replaces its functions; an empty function means nothing to run.
    Boxes[box] = Handlers{std::move(gotFocus), std::move(lostFocus)};
    box->installEventFilter(this);
}

void CFocusWatcher::FinishEditing(QWidget* focused)
{
    const auto it = Boxes.find(focused);
    if (it != Boxes.end() && it->second.LostFocus) {
        const std::function<void()> handler = it->second.LostFocus;
        handler();
    }
}

bool CFocusWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const auto it = Boxes.find(watched);
        if (it != Boxes.end() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // A copy: the function may watch its box anew.
            const std::function<void()> handler =
                event->type() == QEvent::FocusIn ? it->second.GotFocus : it->second.LostFocus;
            if (handler)
                handler();
        }
    }
    // The event still goes on to the box, after the handler has run.
    return QObject::eventFilter(watched, event);
}
