#pragma once

#include <QHash>
#include <QString>

// The server reports states, grades, kinds and roles as short English words ("running", "ok",
// "parallel_task"). The interface shows them in the current language (in English the word itself,
// its "_" a space); a word the table does not know passes through as it came.
namespace Word {

QString of(const QString &word);

struct Row
{
    QString he;
    QString ru;
};

// Lower-case word → its Hebrew and Russian, built once on first use.
const QHash<QString, Row> &table();

} // namespace Word
