/*
 * Builds the JSON body of one project page, sized by three counts, so that a benchmark can serve
 * pages of a known weight. The same arguments give the same bytes, as nothing depends on the clock
 * or on chance. A count of zero leaves that list present but empty.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A project's page as the service sends it, with as many actions, files and updates as asked.
inline QByteArray projectPage(int id, int actionCount, int fileCount, int updateCount)
{
    using namespace Qt::StringLiterals;
    QJsonArray actions, files, updates, milestones;
    // Ids start at a thousand times the project's, so project 7's fourth action is 7003; they stay
    // distinct between projects up to 1,000 entries. Every third action, from the first, is done:
    // 14 of 40.
    for (int a = 0; a < actionCount; ++a)
        actions.append(QJsonObject {{u"id"_s, id * 1000 + a}, {u"owner"_s, a % 2 ? u"agent"_s : u"user"_s},
            {u"title"_s, u"Call the supplier about item %1"_s.arg(a)},
            {u"plan"_s, u"Ask for the price, the delivery date and the warranty terms"_s},
            {u"status"_s, a % 3 ? u"open"_s : u"done"_s}, {u"due_at"_s, 1766000000.5}});
    // Sizes grow by a fixed step, and the product fits a 32-bit int up to 4,454 files.
    for (int f = 0; f < fileCount; ++f)
        files.append(QJsonObject {{u"id"_s, id * 1000 + f}, {u"name"_s, u"quote-%1.pdf"_s.arg(f)},
            {u"content_type"_s, u"application/pdf"_s}, {u"size"_s, 482133 * (f + 1)}});
    for (int u = 0; u < updateCount; ++u)
        updates.append(
            QJsonObject {{u"id"_s, id * 1000 + u}, {u"summary"_s, u"Quotes came in; two are over budget"_s},
                {u"health"_s, u"warn"_s}, {u"created_at"_s, 1765000000 + u},
                {u"metrics"_s, QJsonObject {{u"spent"_s, 1200 + u}, {u"share"_s, 0.25}, {u"late"_s, true}}}});
    for (int m = 0; m < 6; ++m)
        milestones.append(QJsonObject {{u"title"_s, u"Milestone %1"_s.arg(m)}, {u"status"_s, u"doing"_s}});
    return QJsonDocument(
        QJsonObject {{u"project"_s,
            QJsonObject {{u"id"_s, id}, {u"workspace_id"_s, 1},
                {u"title"_s, u"Kitchen renovation %1 — שיפוץ מטבח"_s.arg(id)},
                {u"status"_s, id % 10 ? u"active"_s : u"archived"_s}, {u"actions"_s, actions},
                {u"files"_s, files}, {u"updates"_s, updates}, {u"milestones"_s, milestones},
                {u"goal"_s, u"New cabinets before the holidays"_s}}}})
        .toJson(QJsonDocument::Compact);
}
