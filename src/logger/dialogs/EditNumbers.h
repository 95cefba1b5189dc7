#pragma once
// Numbers in the edits of the logger dialogs, read without regard to the locale (a point
// is the decimal point), and the focus watcher through which the dialogs tidy an entry when
// the user leaves it.
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QLineEdit;
class QWidget;

// The number the text starts with, after blanks and a sign, as the C library's atof reads
// it; 0 when the text starts with no number or the number is not finite.
double LeadingNumber(const QString& text);
// The whole text as one finite number (blanks around it allowed); nothing otherwise.
std::optional<double> WholeNumber(const QString& text);
// The whole text as one integer (blanks around it allowed); nothing otherwise.
std::optional<long long> WholeInteger(const QString& text);

// Shows text in the edit; nothing is written when the edit already shows it.
void SetEditText(QLineEdit* edit, const std::string& text);
// The edit's text read as LeadingNumber and written back with FormatNumber to that many
// decimals (trailing zero decimals dropped) when it differs; the value shown.
double ReadEditNumber(QLineEdit* edit, int decimals = 3);

// Runs got-focus and lost-focus functions of the edits it watches. A focus that only goes
// to another window (a message box, a menu) and comes back is no change of box.
class CFocusWatcher : public QObject {
public:
    explicit CFocusWatcher(QObject* parent) : QObject(parent) {}
    void Watch(QWidget* box, std::function<void()> gotFocus, std::function<void()> lostFocus);
    // Runs the lost-focus function of the box that has the focus now (a default button
    // pressed with Enter leaves the focus where it was).
    void FinishEditing(QWidget* focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handlers {
        std::function<void()> GotFocus;
        std::function<void()> LostFocus;
    };
    std::map<QObject*, Handlers> Boxes;
};
