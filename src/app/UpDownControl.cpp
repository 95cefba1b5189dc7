/*
 * Stacks two arrow buttons and funnels their clicks and the Up and Down keys into one signal,
 * DeltaPos.
 */
#include "app/UpDownControl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

CUpDownControl::CUpDownControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeButton = [this, layout](const char* name, Qt::ArrowType arrow, int delta) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setArrowType(arrow);
        // Holding an arrow down repeats clicked, so the steps go on until release.
        button->setAutoRepeat(true);
        // The buttons take no focus, so the keys reach keyPressEvent of this widget.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, delta] { emit DeltaPos(delta); });
        layout->addWidget(button);
        return button;
    };
    UpButton = makeButton("up", Qt::UpArrow, -1);
    DownButton = makeButton("down", Qt::DownArrow, 1);
}

void CUpDownControl::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to the base class, which ignores them so that the parent can act on them.
    if (event->key() == Qt::Key_Up)
        emit DeltaPos(-1);
    else if (event->key() == Qt::Key_Down)
        emit DeltaPos(1);
    else
        QWidget::keyPressEvent(event);
}
