/*
 * Supplies contacts from one vCard file in the app's data folder, unless a test has installed
 * another source. A reading takes the whole file and passes it through one chain: folded lines are
 * joined, each is split into a property name and a value, and the values fill the card that is
 * open between BEGIN and END. Nothing is cached, so each reading sees the file as it is then.
 */
#include "platform/contacts.h"

#include <QFile>
#include <QFileInfo>

#include "core/app_paths.h"

using namespace Qt::StringLiterals;

namespace {

// vCard's backslash escapes in a value.
QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and stays as it is.
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += next == u'n' || next == u'N' ? QChar(u'\n') : next;
        } else {
            out += c;
        }
    }
    return out;
}

// A structured value cut at its unescaped semicolons.
QStringList components(QStringView value)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Stepping over the escaped character keeps `\;` from cutting. Pieces are unescaped only
        // after the cut, since the two kinds of semicolon look alike by then: `Doe\;Roe;Ann` gives
        // `Doe;Roe` and `Ann`.
        if (value[i] == u'\\') {
            ++i;
        } else if (value[i] == u';') {
            parts.append(unescaped(value.mid(start, i - start)));
            start = i + 1;
        }
    }
    parts.append(unescaped(value.mid(start)));
    return parts;
}

// The logical lines of the file: a line that starts with a space or a tab continues the one
// before it.
QStringList unfolded(const QString &text)
{
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // The carriage return goes before any joining; otherwise it would end up in the middle of
        // a folded value.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty() && (line[0] == u' ' || line[0] == u'\t')) {
            if (!lines.isEmpty())
                lines.last() += line.mid(1);
            continue; // a fold with nothing to continue is dropped
        }
        lines.append(line.toString());
    }
    return lines;
}

class DesktopContacts final : public ContactsSource
{
public:
    Status status() const override
    {
        // Existence alone decides; a file that is there but cannot be opened shows up only in
        // enumerate(), as an incomplete reading.
        return QFileInfo::exists(vcardPath()) ? Status::Authorized : Status::Denied;
    }
    QCoro::Task<> requestAccess() override { co_return; }
    Reading enumerate() const override
    {
        QFile file(vcardPath());
        if (!file.open(QIODevice::ReadOnly))
            return {{}, false};
        return readVcard(file.readAll());
    }
};

std::shared_ptr<ContactsSource> &installed()
{
    static std::shared_ptr<ContactsSource> source;
    return source;
}

} // namespace

std::shared_ptr<ContactsSource> ContactsSource::shared()
{
    static const std::shared_ptr<ContactsSource> desktop = std::make_shared<DesktopContacts>();
    const std::shared_ptr<ContactsSource> &source = installed();
    // Installing null brings the desktop source back.
    return source ? source : desktop;
}

void ContactsSource::setSharedForTesting(std::shared_ptr<ContactsSource> source)
{
    installed() = std::move(source);
}

QString ContactsSource::vcardPath()
{
    return AppPaths::data() + u"/contacts.vcf"_s;
}

ContactsSource::Reading ContactsSource::readVcard(const QByteArray &bytes)
{
    Reading reading;
    std::optional<Card> card;
    for (const QString &line : unfolded(QString::fromUtf8(bytes))) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        QStringView name = QStringView(line).left(colon);
        const QStringView value = QStringView(line).mid(colon + 1);
        // Parameters are cut before the group prefix, so a dot inside a parameter is not taken for
        // the group's: `item1.TEL;TYPE=CELL` becomes `item1.TEL`, then `TEL`.
        const qsizetype semicolon = name.indexOf(u';');
        if (semicolon >= 0)
            name = name.left(semicolon);
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0)
            name = name.mid(dot + 1);
        if (name.compare(u"BEGIN", Qt::CaseInsensitive) == 0
            && value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            card = Card {};
        } else if (name.compare(u"END", Qt::CaseInsensitive) == 0
            && value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            if (card)
                reading.cards.append(*card);
            // With no card open, lines up to the next BEGIN are skipped and a stray END adds
            // nothing.
            card.reset();
        } else if (!card) {
            continue;
        } else if (name.compare(u"N", Qt::CaseInsensitive) == 0) {
            const QStringList parts = components(value);
            // value() gives an empty string for a missing component, so `Doe` alone sets the
            // family name and leaves the given name empty.
            card->family = parts.value(0).trimmed();
            card->given = parts.value(1).trimmed();
        } else if (name.compare(u"ORG", Qt::CaseInsensitive) == 0) {
            card->organisation = components(value).value(0).trimmed();
        } else if (name.compare(u"TEL", Qt::CaseInsensitive) == 0) {
            QString number = unescaped(value);
            // vCard 4 may write the number as a tel: address.
            if (number.startsWith(u"tel:"_s, Qt::CaseInsensitive))
                number = number.mid(4);
            if (!number.isEmpty())
                card->numbers.append(number);
        }
    }
    // A card still open at the end of the input means the data was cut short; that card is left
    // out. Empty input counts as complete, with no cards.
    reading.complete = !card.has_value();
    return reading;
}
