/*
 * Builds an empty widget that just hands its parent to QWidget.
 */
#include "app/CorvantaView.h"

CCorvantaView::CCorvantaView(QWidget* parent) : QWidget(parent) {}
