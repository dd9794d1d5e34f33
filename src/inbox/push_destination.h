#pragma once

#include <QDialog>
#include <QString>

#include <optional>

#include "core/decode.h"
#include "inbox/push_route.h"

class PageStack;

// The cached project page as far as a project chat's title needs it.
struct PushProjectTitle
{
    struct Row
    {
        QString title;

        static constexpr const char *decodeName = "PushProjectTitle.Row";
        static Row decode(const Json &json);
        bool operator==(const Row &) const = default;
    };
    std::optional<Row> project;

    static constexpr const char *decodeName = "PushProjectTitle";
    static PushProjectTitle decode(const Json &json);
    bool operator==(const PushProjectTitle &) const = default;
};

// The place a notification names, in a sheet: the task page, the project screen, the project's
// chat or the updates page, with "Done". A window-modal sheet opened with open(), which deletes
// itself when closed.
class PushDestination : public QDialog
{
    Q_OBJECT
public:
    PushDestination(PushRoute route, QWidget *parent = nullptr);

    const PushRoute &route() const { return m_route; }
    PageStack *stack() const { return m_stack; }

    // The project's title from the signed-in user's cached page, never from the service; empty
    // without one.
    static QString projectTitle(qint64 project);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PushRoute m_route;
    PageStack *m_stack;
};
