#pragma once
// The caption dialog of a text annotation: one edit box with OK and Cancel, titled "New
// annotation caption" (also when an existing caption is edited). The edit box starts with
// Caption; the text typed is copied back into Caption when the box loses the keyboard
// focus and when the dialog is accepted. Run modally (RunModal); OK gives QDialog::Accepted.
#include <QDialog>

#include <string>

class QLineEdit;

constexpr int IDD_ANNOTATION_CAPTION = 220;
constexpr int IDC_ANNOTATION_CAPTION_EDIT = 1282;

class CAnnotationCaptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAnnotationCaptionDialog(QWidget* parent = nullptr);

    std::string Caption;

    QLineEdit* Edit() const { return CaptionEdit; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeText();

    QLineEdit* CaptionEdit = nullptr;
};
