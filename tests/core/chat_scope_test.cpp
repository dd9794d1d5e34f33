/*
 * Checks how a chat scope, main or one project's, turns into a storage key, a request path and
 * JSON fields. The parameterized rows feed one optional project id through both the key and the
 * path; the last test covers the fields, equality and hashing. A scope without a project leaves
 * the path alone and adds no fields.
 */
#include <gtest/gtest.h>

#include "core/chat_scope.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// The account, the separator of scopes and the project.
QString scopedKey(const QString &account, const QString &project)
{
    return account + QChar(0x1f) + project;
}

struct ScopeCase
{
    const char *name;
    // No value means the main chat. Zero and negative ids are projects like others, so presence
    // decides and not the number.
    std::optional<qint64> project;
    QString base;
    QString key;
    QString path;
    QString addressed;
};
class ChatScopeRows : public testing::TestWithParam<ScopeCase>
{
};

TEST_P(ChatScopeRows, KeyAndPath)
{
    const ChatScope scope {GetParam().project};
    // The base goes in front of the project part: "x" with 42 gives "x", the separator, then
    // "project-42".
    EXPECT_EQ(scope.storageKey(GetParam().base), GetParam().key);
    // The first parameter joins with "?" or, when the path already holds one, with "&";
    // "webapi/x?" therefore becomes "webapi/x?&conversation_id=...".
    EXPECT_EQ(scope.path(GetParam().path), GetParam().addressed);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChatScopeRows,
    testing::Values(ScopeCase {"main", std::nullopt, u"x"_s, u"x"_s, u"webapi/tasks"_s, u"webapi/tasks"_s},
        ScopeCase {"project", 42, u"x"_s, scopedKey(u"x"_s, u"project-42"_s), u"webapi/ws"_s,
            u"webapi/ws?conversation_id=project:42&project_id=42"_s},
        ScopeCase {"withQuery", 42, u"x"_s, scopedKey(u"x"_s, u"project-42"_s), u"webapi/messages?since=10"_s,
            u"webapi/messages?since=10&conversation_id=project:42&project_id=42"_s},
        ScopeCase {"zeroIsAProject", 0, u"x"_s, scopedKey(u"x"_s, u"project-0"_s), u"a"_s,
            u"a?conversation_id=project:0&project_id=0"_s},
        ScopeCase {"negative", -3, u""_s, scopedKey(QString(), u"project--3"_s), u"a"_s,
            u"a?conversation_id=project:-3&project_id=-3"_s},
        ScopeCase {"trailingMark", 7, u""_s, scopedKey(QString(), u"project-7"_s), u"webapi/x?"_s,
            u"webapi/x?&conversation_id=project:7&project_id=7"_s},
        ScopeCase {"emptyBaseMain", std::nullopt, u""_s, u""_s, u"a/b?c"_s, u"a/b?c"_s},
        // A name's own separator is doubled: it never reads as another account's project.
        ScopeCase {"separatorInAName", std::nullopt, scopedKey(u"x"_s, u"project-42"_s),
            u"x"_s + QString(2, QChar(0x1f)) + u"project-42"_s, u"a"_s, u"a"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ChatScope, FieldsAndEquality)
{
    EXPECT_TRUE(ChatScope {}.fields().isEmpty());
    const QJsonObject fields = ChatScope {0}.fields();
    EXPECT_EQ(fields.value(u"conversation_id"_s).toString(), u"project:0"_s);
    // A missing key would also read as 0 through toInteger, so the kind is checked first.
    EXPECT_TRUE(fields.value(u"project_id"_s).isDouble());
    EXPECT_EQ(fields.value(u"project_id"_s).toInteger(), 0);
    EXPECT_EQ(ChatScope {5}, ChatScope {5});
    EXPECT_EQ(qHash(ChatScope {5}), qHash(ChatScope {5}));
    EXPECT_NE(ChatScope {5}, ChatScope {});
    EXPECT_NE(ChatScope {0}, ChatScope {});
}

} // namespace
