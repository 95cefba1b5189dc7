#pragma once
// Numbers in the edits of the logger dialogs, read without regard to the locale (a point
// is the decimal point), and the focus hooks through which the dialogs tidy an entry when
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

// Calls a function when a watched widget gains or loses the keyboard focus.
class CFocusHooks : public QObject {
public:
    explicit CFocusHooks(QObject* parent) : QObject(parent) {}
    void Watch(QWidget* widget, std::function<void()> gained, std::function<void()> lost);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hooks {
        std::function<void()> Gained;
        std::function<void()> Lost;
    };
    std::map<QObject*, Hooks> Watched;
};
