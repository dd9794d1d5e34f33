#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "kit/clamped_text.h"
#include "kit/pill.h"

// What a widget shows in words: the texts of its labels and clamped texts, and of its pills.
inline QStringList shownTexts(const QWidget *root)
{
    QStringList found;
    for (const QLabel *label : root->findChildren<QLabel *>())
        found.append(label->text());
    for (const ClampedText *clamped : root->findChildren<ClampedText *>())
        found.append(clamped->text());
    return found;
}

// The text of the label named `name` under `root`, "<none>" when there is none.
inline QString textOfLabel(const QWidget *root, const QString &name)
{
    const auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

inline QStringList shownPills(const QWidget *root)
{
    QStringList found;
    for (const Pill *pill : root->findChildren<Pill *>())
        found.append(pill->text());
    return found;
}
