/*
 * Connects widget signals to plain callbacks, picking for each control the signal that fits its
 * rule on changes made by code. The context object is the receiver, so Qt drops the connection
 * when that object is destroyed.
 */
#include "platform/controls.h"

#include "platform/errorreport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>

namespace tlm {

void onScrollChange(QScrollBar* bar, QObject* context, std::function<void()> onChange)
{
    QObject::connect(bar, &QScrollBar::valueChanged, context, handler(std::move(onChange)));
}

void onCheckClick(QCheckBox* box, QObject* context, std::function<void()> onClick)
{
    QObject::connect(box, &QCheckBox::toggled, context, handler(std::move(onClick)));
}

void onRadioClick(QRadioButton* button, QObject* context, std::function<void()> onClick)
{
    QObject::connect(button, &QRadioButton::toggled, context,
                     [onClick = std::move(onClick)](bool checked) {
                         // The button losing the check emits toggled too; without this test a
                         // click could run the handlers of both.
                         if (checked)
                             runHandler(onClick);
                     });
}

void onComboChange(QComboBox* box, QObject* context, std::function<void()> onChange)
{
    // activated also fires when the user picks the current entry again.
    QObject::connect(box, &QComboBox::activated, context, handler(std::move(onChange)));
}

void onButtonClick(QAbstractButton* button, QObject* context, std::function<void()> onClick)
{
    QObject::connect(button, &QAbstractButton::clicked, context, handler(std::move(onClick)));
}

} // namespace tlm
