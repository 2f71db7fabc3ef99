#pragma once

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QScrollBar;
class QObject;

namespace tlm {

// When the editor's handlers run for a control: the rules below, each
// handler run through the standard error report.

// Runs onChange whenever the position really changes: by the user, by
// setValue() (which clamps into the range) and by a range change that clamps.
void onScrollChange(QScrollBar* bar, QObject* context, std::function<void()> onChange);

// Runs onClick whenever the checked state changes, by the user or by code.
void onCheckClick(QCheckBox* box, QObject* context, std::function<void()> onClick);

// Runs onClick when the button becomes checked, by the user or by code; a
// button that was already checked runs nothing. Siblings are unchecked by
// Qt's auto-exclusivity.
void onRadioClick(QRadioButton* button, QObject* context, std::function<void()> onClick);

// Runs onChange only for a selection the user made; setCurrentIndex() runs
// nothing.
void onComboChange(QComboBox* box, QObject* context, std::function<void()> onChange);

// A plain push button or menu-like click.
void onButtonClick(QAbstractButton* button, QObject* context, std::function<void()> onClick);

} // namespace tlm
