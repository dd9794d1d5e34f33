#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// One task of a checklist page: a task-list item of the page's Markdown ("[ ] ", "[x] " or
// "[X] " and then the task), with its title, detail, demonstration video and photo. The
// ordinal ties it to its entry in the page's checklist, so it counts every task of the page.
struct ProjectTask
{
    int ordinal = 0;
    QString title;
    QString detail; // the text after a bold title; empty when the title is not bold
    std::optional<QString> videoId; // 11 characters of the video service
    std::optional<QUrl> imageUrl; // always https
    bool marked = false; // the box was ticked in the text

    // The task of an item's text (after its bullet, trimmed), or nothing when the text does not
    // begin with a box. Pure, never fails, and linear in the text however it is made.
    static std::optional<ProjectTask> parse(int ordinal, QStringView raw);

    bool operator==(const ProjectTask &other) const = default;
};

size_t qHash(const ProjectTask &task, size_t seed = 0);
