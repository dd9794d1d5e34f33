#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

#include "kit/card.h"
#include "kit/tone.h"
#include "work/records/project_records.h"

class Act;
class DirectedText;
struct Skin;
class QLabel;

// What the blocks of one project's page share with the page: the project's id, whether the user
// only shares the project as a member (no changing controls then), the page's write runner (one
// write per key; its failure is the page's note), the page's reload, and the page itself for
// dialogs and file previews. Main thread only; the page outlives its blocks.
struct ProjectPageContext
{
    qint64 id = 0;
    bool member = false;
    Act *act = nullptr;
    // Reads the project again; the page then hands every block the new record.
    std::function<QCoro::Task<>()> reload;
    // Awaits the opener's `changed`, then closes the page (after archive, restore, delete, leave).
    std::function<QCoro::Task<>()> finish;
    QPointer<QWidget> page;

    // "webapi/projects/<id>" followed by `rest` (which starts with "/" when not empty).
    QString path(const QString &rest = {}) const;
};

// A block of the page: refilled in place with each loaded project.
class ProjectBlock : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setProject(const ProjectRow &project) = 0;
};

// The titled section frame of the page's blocks: a card holding the title (caption, bold, the
// skin's dim colour) over the block's content. Its objectName is the anchor the page can jump to.
class ProjectSection : public Card
{
    Q_OBJECT
public:
    ProjectSection(const QString &title, const QString &anchor, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

    // A text of a block's row: in `font` and the skin's `role` colour, as wide as the row allows,
    // as tall as its lines at that width.
    static DirectedText *text(const QFont &font, Tone Skin::*role, const QString &name);

private:
    QLabel *m_title;
};
