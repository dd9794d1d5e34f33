/*
 * Draws one install as a card with its headline and, when the record has a status, a pill beside
 * it. give() keeps this widget and lets build() replace the card inside it.
 */
#include "decisions/store_install_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "kit/card.h"
#include "kit/pill.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

StoreInstallRow::StoreInstallRow(const LearningLoopsPayload::Suggestion &install, QWidget *parent)
    : QWidget(parent)
    , m_install(install)
{
    // Set once: give() does not rename the row, so it should be given records of the same id.
    setObjectName(u"learning-loops.install."_s + install.id);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    build();
}

void StoreInstallRow::give(const LearningLoopsPayload::Suggestion &install)
{
    if (install == m_install)
        return;
    m_install = install;
    build();
}

void StoreInstallRow::build()
{
    // The old card is deleted only when the event loop runs, so it is hidden and taken out of the
    // layout now, before the new one is added.
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    auto *card = new Card;
    m_body = card;
    const QString headline
        = m_install.headline().isEmpty() ? m_install.slug.value_or(m_install.id) : m_install.headline();
    setAccessibleName(headline);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *title = LoopLines::text(LoopText::autoDirection(headline), TextStyle::headline(), &Skin::text);
    title->setObjectName(u"learning-loops.install.headline"_s);
    row->addWidget(title, 1, Qt::AlignTop);
    // Without a status there is no pill, and the title has the row to itself.
    if (m_install.status) {
        Pill *status = Pill::status(*m_install.status);
        status->setObjectName(u"learning-loops.install.status"_s);
        row->addWidget(status, 0, Qt::AlignTop);
    }
    card->content()->addLayout(row);
    layout()->addWidget(card);
}
