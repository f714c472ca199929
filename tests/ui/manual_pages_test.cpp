// The manual page of kelvoran-creator names every entry of the main window's
// menus: an entry added without its line in the page fails here.
#include "ui_fixture.h"

#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kelvoran {

namespace {

// The page's lines as man shows them, near enough to search: the requests'
// names, quotes and font changes gone, the escapes that stand for characters
// replaced, every run of blanks one space. A tag (".B Projekt \(-> Neu...")
// stays a line of its own.
QStringList PageLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << ToStd(path);
        return {};
    }
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]"));
    static const QRegularExpression glyphs(QStringLiteral("\\\\\\(\\w\\w"));
    QStringList lines;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral(".\\\"")))
            continue;
        if (line.startsWith(u'.')) {
            const qsizetype space = line.indexOf(u' ');
            line = space < 0 ? QString() : line.mid(space + 1);
            line.remove(u'"');
        }
        line.replace(QStringLiteral("\\(->"), QStringLiteral("\u2192"));
        line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        line.replace(QStringLiteral("\\&"), QString());
        line.remove(fonts);
        line.replace(glyphs, QStringLiteral(" "));
        lines.append(line.simplified());
    }
    return lines;
}

// An entry's text as the page writes it: without its access letter and
// without the "..." that says a dialog follows.
QString EntryName(const QAction& action) {
    QString name = action.text();
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(u'&');
    name.replace(u'\x01', u'&');
    if (name.endsWith(QStringLiteral("...")))
        name.chop(3);
    return name.simplified();
}

// Every entry of a menu and of its submenus as the page names it, "Projekt
// \u2192 Neu"; the menus of the bar by their titles alone. Numbered entries
// ("&1 ALPHA.KVX") are the recent files and the open windows, which change as
// the user works: they are no entries of their own.
void CollectEntries(const QList<QAction*>& actions, const QString& menu, QStringList& names) {
    static const QRegularExpression numbered(QStringLiteral("^&?\\d+ "));
    for (QAction* action : actions) {
        if (action->isSeparator() || action->text().isEmpty() ||
            numbered.match(action->text()).hasMatch())
            continue;
        const QString name = EntryName(*action);
        names.append(menu.isEmpty() ? name : menu + QStringLiteral(" \u2192 ") + name);
        if (QMenu* submenu = action->menu())
            CollectEntries(submenu->actions(), name, names);
    }
}

// Whether a line names the entry whole: "Projekt \u2192 Speichern unter..." does
// not name "Projekt \u2192 Speichern".
bool Names(const QStringList& lines, const QString& entry) {
    const QRegularExpression whole(QRegularExpression::escape(entry) +
                                       QStringLiteral("(?!\\s*\\w)"),
                                   QRegularExpression::UseUnicodePropertiesOption);
    return std::any_of(lines.begin(), lines.end(),
                       [&whole](const QString& line) { return whole.match(line).hasMatch(); });
}

} // namespace

using ManualPageTest = HostTest;

TEST_F(ManualPageTest, NamesEveryMenuEntryOfTheMainWindow) {
    // A file opened and a second window: the recent files and the window
    // list have entries, which are not asked for.
    host->OpenSystemFile(WriteFile(QStringLiteral("ALPHA.KVX"), HeaderLine()));
    NewWindow();
    ASSERT_EQ(host->TableCount(), 2);

    QStringList entries;
    CollectEntries(host->menuBar()->actions(), QString(), entries);
    // The menus themselves and entries of each: the walk reaches all of them.
    for (const char* expected :
         {"Projekt", "Projekt → Zuletzt geöffnet", "Bearbeiten", "Ansicht", "Fenster",
          "Projekt → Beenden", "Bearbeiten → Erstellen mit Startwert", "Ansicht → Systemkarte",
          "Fenster → Symbole anordnen"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(expected))) << expected;
    static const QRegularExpression listed(QStringLiteral("ALPHA\\.KVX|System \\d"));
    for (const QString& entry : std::as_const(entries))
        EXPECT_FALSE(listed.match(entry).hasMatch()) << ToStd(entry) << " is an entry of a list";

    const QStringList page = PageLines(QStringLiteral(KELVORAN_MAN_DIR "/kelvoran-creator.1"));
    ASSERT_FALSE(page.isEmpty());
    for (const QString& entry : std::as_const(entries))
        EXPECT_TRUE(Names(page, entry)) << "kelvoran-creator.1 does not name " << ToStd(entry);
}

} // namespace kelvoran
