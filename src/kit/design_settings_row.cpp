/*
 * Builds the settings row and keeps it in step with the stored skin. render() resolves the id
 * under qv.skin and hands the result to both the dots and the name, once at construction and again
 * on each skinChanged.
 */
#include "design_settings_row.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/look_store.h"
#include "kit/skin_dots.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

DesignSettingsRow::DesignSettingsRow(QWidget *parent)
    : QWidget(parent)
    , m_dots(new SkinDots(Skins::basalt(), 14, this))
    , m_name(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *label = new QLabel(L::t(u"סקין"_s, u"Skin"_s, u"Скин"_s), this);
    label->setFont(TextStyle::subheadline());
    Tint::text(label, &Skin::text);
    m_name->setFont(TextStyle::subheadline());
    Tint::text(m_name, &Skin::dim);
    row->addWidget(m_dots, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    connect(&LookStore::shared(), &LookStore::skinChanged, this, &DesignSettingsRow::render);
    render();
}

void DesignSettingsRow::render()
{
    const Skin &skin = Skins::named(Defaults::text(u"qv.skin"_s));
    m_dots->setSkin(skin);
    m_name->setText(skin.name.shown());
}
