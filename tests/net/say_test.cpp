/*
 * Checks which sentence Say::failure gives for a failed request, and when it gives none. One suite
 * walks a table of errors, each paired with what the user already sees, and asks with the
 * exception carried in a pointer, then again with it caught. The other asks about three network
 * errors in three languages. The current language is shared state, so both tests set it before
 * they ask, and the language suite puts English back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/lang.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace {

// Returns a factory, not a ready pointer: the row keeps a copy of the error, and each call makes a
// fresh exception_ptr from it. make_exception_ptr goes by the static type E, so pass the concrete
// error and not a reference to its base.
template <typename E> std::function<std::exception_ptr()> raise(E error)
{
    return [error] { return std::make_exception_ptr(error); };
}

const Decode::Error deepShape(
    Decode::Error::Kind::WrongType, {u"items"_s, u"[3]"_s, u"title"_s}, u"String"_s);

struct SayCase
{
    const char *name;
    std::function<std::exception_ptr()> error;
    Say::Shown shown;
    // nullopt means that nothing is said at all, which is not the same as an empty text.
    std::optional<QString> text;
};
class SayFailure : public testing::TestWithParam<SayCase>
{
};

TEST_P(SayFailure, MapsEveryKindToOneText)
{
    L::setCurrent(L::Language::En);
    const SayCase &row = GetParam();
    EXPECT_EQ(Say::failure(row.error(), row.shown), row.text);
    const std::exception_ptr error = row.error();
    // The "none" row carries a null pointer, which rethrow_exception does not accept, so that row
    // ends after the first check.
    if (!error)
        return;
    // The same answer for a caught exception as for a carried one.
    try {
        // A row whose value is no std::exception, such as the int 7, lands in the catch-all and
        // has only the pointer check above.
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        EXPECT_EQ(Say::failure(caught, row.shown), row.text);
    } catch (...) { }
}

const QString offline = u"Cannot reach the server."_s;
// Built with describe() so that the row checks the prefix and the joining, not the wording of the
// path. deepShape must stay defined above this line, as globals in one file are initialised in
// order.
const QString shapeText = u"The server answered in an unexpected shape: "_s + Decode::describe(deepShape);
using QNR = QNetworkReply;
constexpr auto nothing = Say::Shown::Nothing;
constexpr auto content = Say::Shown::Content;

INSTANTIATE_TEST_SUITE_P(Rows, SayFailure,
    testing::Values(SayCase {"signedOut", raise(API::Unauthorized()), nothing, std::nullopt},
        SayCase {"signedOutOverContent", raise(API::Unauthorized()), content, std::nullopt},
        SayCase {"refused", raise(API::TransportError(QNR::ConnectionRefusedError)), nothing, offline},
        SayCase {"timedOut", raise(API::TransportError(QNR::TimeoutError)), nothing, offline},
        SayCase {"hostNotFound", raise(API::TransportError(QNR::HostNotFoundError)), nothing, offline},
        SayCase {"lost", raise(API::TransportError(QNR::RemoteHostClosedError)), nothing, offline},
        SayCase {"offlineOverContent", raise(API::TransportError(QNR::TimeoutError)), content, std::nullopt},
        SayCase {"cancelled", raise(API::TransportError(QNR::OperationCanceledError)), nothing, std::nullopt},
        SayCase {"serviceWords", raise(API::Failed(500, u"Board is resting"_s, u"resting"_s)), nothing,
            u"Board is resting"_s},
        SayCase {"serviceWordsOverContent", raise(API::Failed(409, u"Already there"_s, QString())), content,
            u"Already there"_s},
        SayCase {"statusOnly", raise(API::Failed(500, QString(), QString())), nothing, u"HTTP 500"_s},
        SayCase {"edgeDown", raise(API::Failed(503, QString(), QString())), nothing, u"HTTP 503"_s},
        SayCase {"edgeDownOverContent", raise(API::Failed(502, QString(), QString())), content, std::nullopt},
        SayCase {"decoding", raise(deepShape), nothing, shapeText},
        SayCase {"decodingOverContent", raise(deepShape), content, shapeText},
        SayCase {"unknown", raise(std::runtime_error("odd")), nothing, offline},
        SayCase {"unknownOverContent", raise(std::runtime_error("odd")), content, std::nullopt},
        SayCase {"notAnException", [] { return std::make_exception_ptr(7); }, nothing, offline},
        SayCase {"none", [] { return std::exception_ptr(); }, nothing, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct OfflineLanguageCase
{
    const char *name;
    L::Language language;
    QString text;
};
class SayOffline : public testing::TestWithParam<OfflineLanguageCase>
{
};

TEST_P(SayOffline, ReadsTheSameForTimeoutsAndRefusals)
{
    L::setCurrent(GetParam().language);
    // No second argument: the default has to act like Nothing here, since a timeout over Content
    // gives no text.
    for (const auto code : {QNR::ConnectionRefusedError, QNR::TimeoutError, QNR::HostNotFoundError})
        EXPECT_EQ(Say::failure(std::make_exception_ptr(API::TransportError(code))), GetParam().text);
    // A failed EXPECT_EQ does not leave the test, so the language is put back after a mismatch
    // too.
    L::setCurrent(L::Language::En);
}

INSTANTIATE_TEST_SUITE_P(Rows, SayOffline,
    testing::Values(OfflineLanguageCase {"english", L::Language::En, u"Cannot reach the server."_s},
        OfflineLanguageCase {"hebrew", L::Language::He, u"אין חיבור לשרת."_s},
        OfflineLanguageCase {"russian", L::Language::Ru, u"Нет связи с сервером."_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
