/*
 * Shows a gallery's title above a line that counts its items and shelves. refresh fills both
 * labels, once at construction and again at each changed signal of the model; with the model gone
 * it leaves the last texts standing.
 */
#include "work/gallery_home.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/skin.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/gallery_model.h"

using namespace Qt::StringLiterals;

GalleryHome::GalleryHome(GalleryModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_title(new QLabel(this))
    , m_detail(new QLabel(this))
{
    setObjectName(u"gallery.home"_s);
    m_title->setObjectName(u"gallery.title"_s);
    m_title->setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
    Tint::text(m_title, &Skin::text);
    m_detail->setObjectName(u"gallery.detail"_s);
    m_detail->setFont(TextStyle::footnote());
    Tint::text(m_detail, &Skin::dim);
    for (QLabel *label : {m_title, m_detail}) {
        // A title is data: markup in it shows as typed.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(4);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    column->addStretch(1);

    if (m_model)
        connect(m_model, &GalleryModel::changed, this, &GalleryHome::refresh);
    // The signal tells of later changes only, so a gallery the model already holds is read here.
    refresh();
}

void GalleryHome::refresh()
{
    if (!m_model)
        return;
    const ProjectGallery &gallery = m_model->gallery();
    m_title->setText(m_model->title());
    // Counted as labels, not phrases: no plural forms to get wrong in any language.
    QString detail
        = L::t(u"פריטים: "_s, u"Items: "_s, u"Элементов: "_s) + QString::number(gallery.items.size());
    // With 12 items and 3 groups the English line reads "Items: 12 · Shelves: 3"; without groups
    // it ends after the 12.
    if (!gallery.groups.isEmpty())
        detail += u" · "_s + L::t(u"מדפים: "_s, u"Shelves: "_s, u"Полок: "_s)
            + QString::number(gallery.groups.size());
    m_detail->setText(detail);
}
