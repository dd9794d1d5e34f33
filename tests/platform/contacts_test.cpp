/*
 * Feeds vCard bytes to ContactsSource::readVcard and compares the cards and the completeness flag
 * it returns with table rows, then with a large book built in memory. The last test goes through
 * the shared source instead: it points the data folder at a temporary directory and expects the
 * status to turn from Denied to Authorized once a file exists at the path the source names. That
 * folder setting outlives the test body, so it is reset at the end.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "platform/contacts.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace contacts_test {

namespace {

using Card = ContactsSource::Card;

struct VcardCase
{
    const char *name;
    QByteArray file;
    // Given name comes before family name here, the reverse of the N property: "N:Levi;Dana" is
    // expected as Dana, Levi.
    QList<Card> cards;
    // False only in the row whose input stops inside a card; input without any card still counts
    // as complete.
    bool complete;
};

class VcardReading : public testing::TestWithParam<VcardCase>
{
};

TEST_P(VcardReading, ReadsNamesOrganisationAndNumbersAsStored)
{
    const ContactsSource::Reading reading = ContactsSource::readVcard(GetParam().file);
    EXPECT_EQ(reading.cards, GetParam().cards);
    EXPECT_EQ(reading.complete, GetParam().complete);
}

// Numbers keep their spaces, brackets and dashes; only the "tel:" of a URI value goes. A line
// break followed by a space or tab joins two lines and vanishes with that character, so "+97254"
// and "1234567" become one number. In "cutOff" the finished card is kept and the unfinished one
// dropped.
INSTANTIATE_TEST_SUITE_P(Rows, VcardReading,
    testing::Values(
        VcardCase {"version3",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Levi;Dana;;;\r\nFN:Dana Levi\r\nORG:Orvane Foods;Sales\r\n"
            "TEL;TYPE=CELL:+972 50-123 4567\r\nTEL;TYPE=WORK:(03) 609-1234\r\nEND:VCARD\r\n",
            {{u"Dana"_s, u"Levi"_s, u"Orvane Foods"_s, {u"+972 50-123 4567"_s, u"(03) 609-1234"_s}}}, true},
        VcardCase {"version4TelAddress",
            "BEGIN:VCARD\nVERSION:4.0\nN:;Oleg;;;\nTEL;VALUE=uri;TYPE=cell:tel:+972-52-111-2233\nEND:VCARD\n",
            {{u"Oleg"_s, QString(), QString(), {u"+972-52-111-2233"_s}}}, true},
        VcardCase {"foldedLines",
            "BEGIN:VCARD\r\nN:Ben-\r\n David;Yael\r\nTEL:+97254\r\n\t1234567\r\nEND:VCARD\r\n",
            {{u"Yael"_s, u"Ben-David"_s, QString(), {u"+972541234567"_s}}}, true},
        VcardCase {"groupsAndCase",
            "begin:vcard\nitem1.TEL;type=pref:050 000 0001\nitem1.X-ABLabel:Home\nn:Cohen;;;;\nend:vcard\n",
            {{QString(), u"Cohen"_s, QString(), {u"050 000 0001"_s}}}, true},
        VcardCase {"escapes", "BEGIN:VCARD\nN:O\\;Brien;Sean\\, Jr;;;\nORG:A\\,B\nEND:VCARD\n",
            {{u"Sean, Jr"_s, u"O;Brien"_s, u"A,B"_s, {}}}, true},
        VcardCase {"foldWithNothingBefore", " stray\nBEGIN:VCARD\nN:Mor;Tal\nEND:VCARD\n",
            {{u"Tal"_s, u"Mor"_s, QString(), {}}}, true},
        VcardCase {"notUtf8", "BEGIN:VCARD\nN:\xff\xfe;Ana\nTEL:+1 415\nEND:VCARD\n",
            {{u"Ana"_s, u"\uFFFD\uFFFD"_s, QString(), {u"+1 415"_s}}}, true},
        VcardCase {"cutOff", "BEGIN:VCARD\nN:A;B\nEND:VCARD\nBEGIN:VCARD\nN:C;D\nTEL:1",
            {{u"B"_s, u"A"_s, QString(), {}}}, false},
        VcardCase {"notAVcard", "hello\nworld", {}, true}, VcardCase {"empty", "", {}, true}),
    [](const testing::TestParamInfo<VcardCase> &info) { return std::string(info.param.name); });

TEST(VcardReadingLoad, TenThousandContactsAndFiftyNumbers)
{
    QByteArray file;
    for (int i = 0; i < 10000; ++i)
        file += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family" + QByteArray::number(i) + ";Given;;;\r\nTEL:+97250"
            + QByteArray::number(1000000 + i) + "\r\nEND:VCARD\r\n";
    // Ends its lines with LF alone after ten thousand cards with CRLF, so one input mixes both.
    file += "BEGIN:VCARD\nN:;Many\n";
    for (int n = 0; n < 50; ++n)
        file += "TEL:+97252" + QByteArray::number(1000000 + n) + "\n";
    file += "END:VCARD\n";
    const ContactsSource::Reading reading = ContactsSource::readVcard(file);
    ASSERT_EQ(reading.cards.size(), 10001);
    EXPECT_EQ(reading.cards.last().numbers.size(), 50);
    // Index 49 was built from 1000000 + 49, which shows that the last number survived and the
    // order held.
    EXPECT_EQ(reading.cards.last().numbers.at(49), u"+972521000049"_s);
    EXPECT_TRUE(reading.complete);
}

TEST(DesktopContacts, TheFileInTheDataFolderIsTheAddressBook)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    ContactsSource &source = *ContactsSource::shared();
    EXPECT_EQ(source.status(), ContactsSource::Status::Denied);
    EXPECT_TRUE(source.enumerate().cards.isEmpty());
    QFile file(ContactsSource::vcardPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\nN:Levi;Dana\nTEL:+972501234567\nEND:VCARD\n");
    file.close();
    // The same source object must notice the file by itself: nothing tells it to look again.
    EXPECT_EQ(source.status(), ContactsSource::Status::Authorized);
    ASSERT_EQ(source.enumerate().cards.size(), 1);
    EXPECT_EQ(source.enumerate().cards.first().numbers, QStringList {u"+972501234567"_s});
    AppPaths::setDataForTesting({});
}

} // namespace

} // namespace contacts_test
