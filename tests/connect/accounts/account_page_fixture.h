#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "connect/accounts/account_page.h"
#include "core/lang.h"
#include "platform/app_phase.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

namespace account_pages {

// Names a table's row after its `name`.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row> &row)
{
    return row.param.name;
}

// A table of texts, each row in its `language`; English again after it.
template <typename Row> class TextRows : public testing::TestWithParam<Row>
{
protected:
    void SetUp() override { L::setCurrent(this->GetParam().language); }
    void TearDown() override { L::setCurrent(L::Language::En); }
};

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A Claude pool slot as the service sends it.
inline QJsonObject claudeSlot(int number, const QString &email, bool connected = true)
{
    return {{QStringLiteral("slot"), number}, {QStringLiteral("email"), email},
        {QStringLiteral("connected"), connected}, {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("routing"), QStringLiteral("all")}, {QStringLiteral("removable"), true}};
}

// A Claude pool of `scope`, offered.
inline QByteArray claudePool(bool admin, const QString &mode, const QString &scope,
    const QJsonArray &slots = {}, const QJsonArray &seats = {}, int maxSlots = 3)
{
    return json({{QStringLiteral("visible"), true}, {QStringLiteral("admin"), admin},
        {QStringLiteral("scope"), scope}, {QStringLiteral("mode"), mode}, {QStringLiteral("slots"), slots},
        {QStringLiteral("max_slots"), maxSlots}, {QStringLiteral("seats"), seats}});
}

// A Codex pool of the given slots and pending sign-ins.
inline QByteArray codexPool(const QJsonArray &slots, const QJsonArray &pending = {}, bool visible = true)
{
    return json({{QStringLiteral("visible"), visible}, {QStringLiteral("admin"), false},
        {QStringLiteral("slots"), slots}, {QStringLiteral("pending_logins"), pending}});
}

// One account page, made by make(), shown against the stand-in with the demo owner signed in
// and the app in the foreground.
template <typename Page> class AccountPageTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        AppPhase::shared().setActiveForTesting(true);
    }
    void TearDown() override
    {
        page.reset();
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignedInTest::TearDown();
    }

    virtual std::unique_ptr<Page> make() const = 0;

    Page &show()
    {
        page = make();
        page->resize(560, 1400);
        page->show();
        return *page;
    }
    // The running load has ended, and the cards it made are on screen.
    bool settle() const
    {
        const bool loaded = waitUntil([&] { return page && !page->loading(); });
        QCoreApplication::processEvents();
        return loaded;
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return page->template findChild<T *>(name);
    }
    QString text(const QString &name) const
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QAbstractButton *button(const QString &name) const { return find<QAbstractButton>(name); }
    bool shown(const QString &name) const
    {
        auto *widget = find(name);
        return widget && widget->isVisible();
    }
    // The colour painted at the centre of a slot's dot; none without the dot.
    std::optional<QRgb> dotColour(const QString &name) const
    {
        QWidget *dot = find(name);
        if (!dot)
            return std::nullopt;
        const QImage painted = dot->grab().toImage();
        return painted.pixelColor(painted.width() / 2, painted.height() / 2).rgb();
    }

    std::unique_ptr<Page> page;
};

} // namespace account_pages
