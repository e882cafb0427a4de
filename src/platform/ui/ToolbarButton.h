#pragma once

#include <QPalette>
#include <QStyle>

class QToolButton;
class QWidget;

namespace ui {

// Look of a speed button on a form's toolbar: a small standard picture, a fixed width, a bold navy
// caption, and no focus (a speed button never takes the focus from the field being edited).
void styleToolbarButton(QToolButton *button, QStyle::StandardPixmap picture);

// The bold navy caption of the toolbar buttons and of the forms' headings; `role` is the palette role
// the widget draws its text with. Disabled, the widget draws it in the style's disabled colour.
void setBoldNavyCaption(QWidget *widget, QPalette::ColorRole role = QPalette::ButtonText);

// The white background of a form's toolbar (the widget fills its background itself).
void setWhiteBackground(QWidget *widget);

} // namespace ui
