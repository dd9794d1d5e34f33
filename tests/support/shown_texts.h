#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "kit/clamped_text.h"
#include "kit/pill.h"
#include "kit/styled_label.h"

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

// The texts of the plain labels under `root` alone, in the order findChildren gives them.
inline QStringList labelTexts(const QWidget &root)
{
    QStringList found;
    for (const QLabel *label : root.findChildren<QLabel *>())
        found.append(label->text());
    return found;
}

// The text shown by the widget named `name` under `root`, whichever of the kit's labels it is: a
// QLabel, a StyledLabel, or a kit label holding its words in an inner "label.text". "<none>" when
// nothing has the name, "<no text>" when the widget shows no words.
inline QString labelText(const QWidget *root, const QString &name)
{
    const auto *widget = root->findChild<QWidget *>(name);
    if (!widget)
        return QStringLiteral("<none>");
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *styled = qobject_cast<const StyledLabel *>(widget))
        return styled->text().text;
    if (const auto *inner = widget->findChild<QLabel *>(QStringLiteral("label.text")))
        return inner->text();
    return QStringLiteral("<no text>");
}

inline QStringList shownPills(const QWidget *root)
{
    QStringList found;
    for (const Pill *pill : root->findChildren<Pill *>())
        found.append(pill->text());
    return found;
}
