#pragma once
// The About box: white background, the program's name and version, the maker and a link
// to the maker's web site. Controls: statics "1202", "1203", "1206", the link "1204" and
// the OK button "1205".
#include <QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static constexpr const char* WebAddress = "https://www.wendmark.example/corvanta";

    // Sets the caption and the texts.
    void OnInitDialog();
    // The link was clicked: opens the web address through the desktop.
    void OnLinkActivated();

    QLabel* Blank = nullptr;     // 1202
    QLabel* Version = nullptr;   // 1203
    QLabel* Link = nullptr;      // 1204
    QLabel* Maker = nullptr;     // 1206
    QPushButton* Ok = nullptr;   // 1205
};
