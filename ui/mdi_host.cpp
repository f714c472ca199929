/*
 * Runs the main window: it builds the menus, the button bar, the status line and the area that
 * holds system and sector windows, and passes each command to the window in front. Opening a file
 * first looks for a window that already shows it, then reads into a fresh document, and makes a
 * window only once reading has worked. Commands run through RunCommand, which shows what they
 * throw. State that depends on the active window is recomputed as a whole in UpdateActions, to
 * which the windows' signals lead. Quitting asks every window before it closes the first.
 */
#include "mdi_host.h"

#include "about_box.h"
#include "document/sector_document.h"
#include "document/system_document.h"
#include "edit_menu.h"
#include "formats/sector_formats.h"
#include "generator/dice.h"
#include "menu_bar_keys.h"
#include "pictures.h"
#include "recent_files.h"
#include "sector_io.h"
#include "sector_window.h"
#include "sheet_view.h"
#include "storage/sector_file.h"
#include "table.h"
#include "view_settings.h"
#include "window_menu.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace kelvoran {

namespace {
// The bar leaves 2 pixels above and below its buttons: 2 + 23 + 2 = 27. A change of the button
// size has to be carried over to the height.
constexpr int SpeedbarHeight = 27;
constexpr int SpeedButtonSize = 23;
constexpr int SpeedPictureSize = 19;
constexpr int StatusbarHeight = 18;
} // namespace

TMDIHost::TMDIHost(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Kelvoran Creator"));
    setWindowIcon(MainWindowPicture());
    // Where the window goes when it is restored from its maximised start:
    // where the user left it, the first time the form's own bounds.
    if (!restoreGeometry(MainWindowGeometrySetting()))
        setGeometry(20, 17, 594, 449);

    // The menus come first: the status bar's own menu borrows an action of `Bearbeiten`, the
    // window list fills `Fenster1`, and the key handling takes the menu bar.
    CreateMenu();

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateSpeedbar();
    layout->addWidget(Speedbar);
    MdiArea = new QMdiArea(client);
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Closing the active window goes back to the one used before it, not to
    // the next one made. ("Nächstes Fenster" keeps to the order they were
    // made in.)
    MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    layout->addWidget(MdiArea, 1);
    setCentralWidget(client);

    CreateStatusbar();

    FensterListe = new WindowMenu(*Fenster1, *MdiArea);
    new IconRowKeeper(*MdiArea);
    new MenuBarKeys(*MainMenu, *MdiArea);

    // Connected last, because UpdateActions uses the menus, the buttons, the status label and the
    // window list, which all have to exist by then.
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMDIHost::UpdateActions);
}

TMDIHost::~TMDIHost() {
    // Qt deletes the area and its windows after this body, when the main
    // window is no longer whole; the area activates the remaining windows one
    // by one as the others go. None of that may reach the main window.
    MdiArea->disconnect(this);
    for (TTable* table : MdiArea->findChildren<TTable*>()) {
        table->disconnect(this);
        table->Document().disconnect(this);
    }
    // UpdateActions also hangs on a sector's undo stack, which sends signals of its own, so
    // cutting off the window alone would not be enough.
    for (SectorWindow* sector : MdiArea->findChildren<SectorWindow*>()) {
        sector->disconnect(this);
        sector->Document().UndoStack().disconnect(this);
    }
}

// Until this is called the pointer is not set to a box and AboutClick does nothing; the box is not
// owned here.
void TMDIHost::SetAboutBox(TAboutBox* aboutBox) {
    aboutBox_ = aboutBox;
}

void TMDIHost::CreateMenu() {
    MainMenu = menuBar();
    Projekt = MainMenu->addMenu(QStringLiteral("&Projekt"));
    New = Projekt->addAction(QStringLiteral("&Neu..."));
    NeuerSektor = Projekt->addAction(QStringLiteral("Neuer Sek&tor..."));
    SektorAusOrdner = Projekt->addAction(QStringLiteral("Sektor aus O&rdner..."));
    SystemeAlsDateien = Projekt->addAction(QStringLiteral("Systeme als Dateien spe&ichern..."));
    SystemeAlsDateien->setEnabled(false); // while a sector window is the active one
    Open = Projekt->addAction(QStringLiteral("&Öffnen..."));
    Save = Projekt->addAction(QStringLiteral("&Speichern"));
    Speichernunter1 = Projekt->addAction(QStringLiteral("Speichern &unter..."));
    KarteSpeichernUnter = Projekt->addAction(QStringLiteral("&Karte speichern unter..."));
    KarteSpeichernUnter->setEnabled(false); // until a system window is open
    Exportieren = Projekt->addAction(QStringLiteral("&Exportieren..."));
    Exportieren->setEnabled(false);
    Seitenansicht = Projekt->addAction(QStringLiteral("Seiten&ansicht..."));
    Seitenansicht->setEnabled(false);
    Drucken = Projekt->addAction(QStringLiteral("&Drucken..."));
    Drucken->setEnabled(false);
    Drucken->setShortcuts(QKeySequence::Print);
    N1 = Projekt->addSeparator();
    About = Projekt->addAction(QStringLiteral("&Über..."));
    N2 = Projekt->addSeparator();
    Quit = Projekt->addAction(QStringLiteral("&Beenden"));
    // Made after the other entries because insertMenu places it before an existing action: it ends
    // up between "Öffnen..." and "Speichern".
    ZuletztGeoeffnet = new RecentFilesMenu(this);
    Projekt->insertMenu(Save, ZuletztGeoeffnet);
    New->setShortcuts(QKeySequence::New);
    Open->setShortcuts(QKeySequence::Open);
    Save->setShortcuts(QKeySequence::Save);
    Speichernunter1->setShortcuts(
        StandardKeys(QKeySequence::SaveAs, {Qt::CTRL | Qt::SHIFT | Qt::Key_S}));
    Quit->setShortcuts(StandardKeys(QKeySequence::Quit, {Qt::CTRL | Qt::Key_Q}));

    // The area does not exist yet at this point, so the function given here may be called only
    // after the constructor has made it; EditMenu calls it when a command runs.
    Bearbeiten = new EditMenu(
        dialogs_, [this] { return ActiveTable(); }, this);
    MainMenu->addMenu(Bearbeiten);

    Ansicht = MainMenu->addMenu(QStringLiteral("&Ansicht"));
    Systemkarte = Ansicht->addAction(QStringLiteral("&Systemkarte"));
    Systemkarte->setCheckable(true);
    Systemkarte->setChecked(MapShownSetting());
    GanzeKarte = Ansicht->addAction(QStringLiteral("&Ganze Karte"));
    GanzeKarte->setEnabled(false); // while a sector window is the active one
    Notizen = Ansicht->addAction(QStringLiteral("&Notizen"));
    Notizen->setCheckable(true);
    Notizen->setChecked(NotesShownSetting());
    // Unlike the map and the notes, this starts unchecked each time: no setting is read for it,
    // nor written when it is switched.
    Spieleransicht = Ansicht->addAction(QStringLiteral("S&pieleransicht"));
    Spieleransicht->setCheckable(true);

    Fenster1 = MainMenu->addMenu(QStringLiteral("Fenster"));
    Nebeneinander1 = Fenster1->addAction(QStringLiteral("Übereinander"));
    berlappend1 = Fenster1->addAction(QStringLiteral("Überlappend"));
    SymboleAnordnen1 = Fenster1->addAction(QStringLiteral("Symbole anordnen"));

    connect(New, &QAction::triggered, this, &TMDIHost::NewClick);
    connect(NeuerSektor, &QAction::triggered, this, &TMDIHost::NeuerSektorClick);
    connect(SektorAusOrdner, &QAction::triggered, this, &TMDIHost::SektorAusOrdnerClick);
    connect(SystemeAlsDateien, &QAction::triggered, this, [this] {
        // The window is looked up again on the click. The notes are handed over next to the sector
        // because the snapshot of the sector and that of its notes are separate values.
        RunCommand([this] {
            if (SectorWindow* sector = ActiveSector())
                SaveSystemsToFolder(sector->Snapshot(), dialogs_, this,
                                    sector->Document().NotesSnapshot());
        });
    });
    connect(GanzeKarte, &QAction::triggered, this, [this] {
        if (SectorWindow* sector = ActiveSector())
            sector->Map->FitWhole();
    });
    connect(Open, &QAction::triggered, this, &TMDIHost::OpenClick);
    connect(Save, &QAction::triggered, this, &TMDIHost::SaveClick);
    connect(Speichernunter1, &QAction::triggered, this, &TMDIHost::Speichernunter1Click);
    connect(KarteSpeichernUnter, &QAction::triggered, this, &TMDIHost::KarteSpeichernUnterClick);
    connect(Exportieren, &QAction::triggered, this, &TMDIHost::ExportierenClick);
    // Both print a system window's system or a sector window's Sektorheft.
    const auto pages = [this](bool print) {
        RunCommand([this, print] {
            if (TTable* table = ActiveTable())
                table->ShowPages(print);
            else if (SectorWindow* sector = ActiveSector())
                ShowSectorPages(dialogs_, this, sector->Snapshot(), print,
                                sector->Document().NotesSnapshot(), sector->PlayersView());
        });
    };
    // `pages` is copied into both handlers, since the local variable is gone by the time they run;
    // it captures nothing but `this`.
    connect(Seitenansicht, &QAction::triggered, this, [pages] { pages(false); });
    connect(Drucken, &QAction::triggered, this, [pages] { pages(true); });
    connect(Systemkarte, &QAction::triggered, this, &TMDIHost::SystemkarteClick);
    connect(Notizen, &QAction::triggered, this, &TMDIHost::NotizenClick);
    connect(Spieleransicht, &QAction::triggered, this, &TMDIHost::SpieleransichtClick);
    connect(About, &QAction::triggered, this, &TMDIHost::AboutClick);
    connect(Quit, &QAction::triggered, this, &TMDIHost::QuitClick);
    connect(Nebeneinander1, &QAction::triggered, this, &TMDIHost::Nebeneinander1Click);
    connect(berlappend1, &QAction::triggered, this, &TMDIHost::berlappend1Click);
    connect(SymboleAnordnen1, &QAction::triggered, this, &TMDIHost::SymboleAnordnen1Click);
    connect(ZuletztGeoeffnet, &RecentFilesMenu::OpenRequested, this, &TMDIHost::OpenSystemFile);
}

QToolButton* TMDIHost::AddSpeedButton(int left, const QIcon& picture, const QString& hint) {
    auto* button = new QToolButton(Speedbar);
    // Placed by hand, since the bar has no layout: `left` is counted in pixels from the bar's left
    // edge.
    button->setGeometry(left, 2, SpeedButtonSize, SpeedButtonSize);
    button->setIcon(picture);
    button->setIconSize(QSize(SpeedPictureSize, SpeedPictureSize));
    button->setToolTip(hint);
    // Without this a click could take the keyboard focus away from the grid or editor the user is
    // working in.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TMDIHost::CreateSpeedbar() {
    Speedbar = new QFrame(this);
    Speedbar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Speedbar->setLineWidth(1);
    Speedbar->setFixedHeight(SpeedbarHeight);
    // The buttons touch, except for a gap of 4 pixels before Auto.
    ButtonNew = AddSpeedButton(4, NewPicture(), QStringLiteral("Neues Projekt"));
    // The buttons are 23 pixels wide but 22 apart, so neighbours share one column for their
    // borders: the first covers 4 to 26 and this one starts at 26. The third ends at 70, which
    // leaves 71 to 74 free before the last.
    ButtonOpen = AddSpeedButton(26, OpenPicture(), QStringLiteral("Projekt laden"));
    ButtonSave = AddSpeedButton(48, SavePicture(), QStringLiteral("Projekt speichern"));
    ButtonAuto = AddSpeedButton(75, AutoPicture(), QStringLiteral("Automatische Erstellung"));
    // Both wait for a window to work on; UpdateActions enables them. New and Open need none and
    // stay enabled.
    ButtonSave->setEnabled(false);
    ButtonAuto->setEnabled(false);

    connect(ButtonNew, &QToolButton::clicked, this, &TMDIHost::NewClick);
    connect(ButtonOpen, &QToolButton::clicked, this, &TMDIHost::OpenClick);
    connect(ButtonSave, &QToolButton::clicked, this, &TMDIHost::SaveClick);
    connect(ButtonAuto, &QToolButton::clicked, this, &TMDIHost::ButtonAutoClick);
}

void TMDIHost::CreateStatusbar() {
    Statusbar = statusBar();
    Statusbar->setFixedHeight(StatusbarHeight);
    Statusbar->setSizeGripEnabled(false);
    Status = new QLabel(Statusbar);
    Status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Statusbar->addWidget(Status, 1);
    // The seed is there to be used again: its menu copies it. The menu is
    // the bar's, so that it opens while a message stands over the seed too.
    StatusMenu = new QMenu(this);
    StatusMenu->setObjectName(QStringLiteral("Startwertmenue"));
    // The same action as in the edit menu, so its enabled state and its effect need no second
    // upkeep here.
    StatusMenu->addAction(Bearbeiten->StartwertKopieren);
    Statusbar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Statusbar, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // While the entry is disabled no menu opens at all, instead of one with a single grey
        // line.
        if (Bearbeiten->StartwertKopieren->isEnabled())
            StatusMenu->popup(Statusbar->mapToGlobal(pos));
    });
}

void TMDIHost::ShowStatusMessage(const QString& message) {
    // A temporary message covers the seed label; after the timeout the label shows again by
    // itself.
    Statusbar->showMessage(message, StatusMessageTimeout);
}

bool TMDIHost::event(QEvent* event) {
    // Qt polishes a widget once, before it is first shown.
    if (event->type() == QEvent::Polish)
        FormShow();
    return QMainWindow::event(event);
}

void TMDIHost::FormShow() {
    // NewClick counts up before it opens a window, so the first one it makes is "System 1". A
    // window opened without counting takes the number as it stands, "System 0" at the start.
    systemNumber_ = 0;
}

QList<TTable*> TMDIHost::Tables() const {
    return OpenTables(*MdiArea);
}

TTable* TMDIHost::ActiveTable() const {
    // currentSubWindow still answers while another application has the focus, where
    // activeSubWindow may return null. The cast gives null when a sector window is in front.
    auto* table = qobject_cast<TTable*>(MdiArea->currentSubWindow());
    // A closed window is hidden until it is deleted.
    return table && !table->isHidden() ? table : nullptr;
}

int TMDIHost::TableCount() const {
    return static_cast<int>(Tables().size());
}

TTable* TMDIHost::OpenSystemWindow() {
    return OpenSystemWindow(std::make_unique<SystemDocument>());
}

// Takes over the document and gives the new window the current number as its caption, without
// counting up: that is NewClick's part.
TTable* TMDIHost::OpenSystemWindow(std::unique_ptr<SystemDocument> document) {
    const QString caption = QStringLiteral("System ") + QString::number(systemNumber_);
    auto* table = new TTable(dialogs_, std::move(document));
    AddSystemWindow(table);
    table->SetCaption(caption);
    return table;
}

// Shared by free systems and those opened from a sector. The window takes over the view switches
// and is connected before it enters the area, so it is first shown in the right form and its
// activation already reaches UpdateActions.
void TMDIHost::AddSystemWindow(TTable* table) {
    table->SetMapShown(Systemkarte->isChecked());
    table->SetNotesShown(Notizen->isChecked());
    table->SetPlayersView(Spieleransicht->isChecked());
    connect(table, &TTable::Activated, this, &TMDIHost::UpdateActions);
    connect(table, &TTable::Closed, this, &TMDIHost::SystemWindowClosed);
    connect(table, &TTable::FileUsed, ZuletztGeoeffnet, &RecentFilesMenu::Add);
    // A roll or its undo changes the seed without changing the active window, so the status line
    // and the copy command have to follow the document too.
    connect(&table->Document(), &SystemDocument::SeedChanged, this, &TMDIHost::UpdateActions);
    connect(table, &TTable::StatusMessage, this, &TMDIHost::ShowStatusMessage);
    table->StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table->StringGrid1, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& pos) {
                // The menu's commands act on the active window.
                BringToFront(table);
                Bearbeiten->ShowCellMenu(*table->StringGrid1, pos);
            });
    // The area becomes the window's parent here and deletes it from then on; until this call
    // nothing owns the table.
    MdiArea->addSubWindow(table);
    table->showMaximized();
    MdiArea->setActiveSubWindow(table);
    table->raise();
    // Called once more directly, so that the actions are right even if activating the window sent
    // no signal.
    UpdateActions();
}

// Looks at the same current window as ActiveTable, so at most one of the two is not null. Callers
// rely on this when they try one after the other.
SectorWindow* TMDIHost::ActiveSector() const {
    auto* sector = qobject_cast<SectorWindow*>(MdiArea->currentSubWindow());
    return sector && !sector->isHidden() ? sector : nullptr;
}

QList<SectorWindow*> TMDIHost::SectorWindows() const {
    QList<SectorWindow*> sectors;
    for (QMdiSubWindow* window : OpenWindows(*MdiArea))
        if (auto* sector = qobject_cast<SectorWindow*>(window))
            sectors.append(sector);
    return sectors;
}

// The counterpart of AddSystemWindow for sectors: switches first, then signals, then the area,
// which takes ownership. There is no map switch to pass on, as that one belongs to system windows.
SectorWindow* TMDIHost::OpenSectorWindow(std::unique_ptr<SectorDocument> document) {
    auto* sector = new SectorWindow(dialogs_, std::move(document));
    sector->SetNotesShown(Notizen->isChecked());
    sector->SetPlayersView(Spieleransicht->isChecked());
    connect(sector, &SectorWindow::Activated, this, &TMDIHost::UpdateActions);
    connect(sector, &SectorWindow::Closed, this, &TMDIHost::SystemWindowClosed);
    connect(sector, &SectorWindow::FileUsed, ZuletztGeoeffnet, &RecentFilesMenu::Add);
    connect(sector, &SectorWindow::StatusMessage, this, &TMDIHost::ShowStatusMessage);
    // Hover texts are shown without a timeout: they stay until the window sends an empty text or
    // another message replaces them.
    connect(sector, &SectorWindow::HoverMessage, this, [this](const QString& text) {
        if (text.isEmpty())
            Statusbar->clearMessage();
        else
            Statusbar->showMessage(text);
    });
    // Capturing `sector` is sound as the connection ends with the sender, so the handler cannot
    // run after the window is gone.
    connect(sector, &SectorWindow::OpenSystemRequested, this,
            [this, sector](HexCoord hex) { RunCommand([&] { OpenSectorSystem(*sector, hex); }); });
    // An edit, undo or redo in the sector can change what UpdateActions shows, the seed for one,
    // without any window being activated.
    connect(&sector->Document().UndoStack(), &QUndoStack::indexChanged, this,
            &TMDIHost::UpdateActions);
    MdiArea->addSubWindow(sector);
    sector->showMaximized();
    MdiArea->setActiveSubWindow(sector);
    sector->raise();
    UpdateActions();
    return sector;
}

TTable* TMDIHost::OpenSectorSystem(SectorWindow& sector, HexCoord hex) {
    // In the players' view a hidden system is not there to be opened, nor
    // brought to the front.
    SystemDocument* system = sector.ShowsSystem(hex) ? sector.Document().SystemOf(hex) : nullptr;
    if (!system)
        return nullptr;
    // A system of a sector has one window at most from here: a second request brings the first
    // window forward.
    if (TTable* open = sector.SystemWindowOf(hex)) {
        BringToFront(open);
        return open;
    }
    // This constructor gets a reference instead of a unique_ptr: the document stays with the
    // sector, and the window only shows it.
    auto* table = new TTable(dialogs_, *system);
    // The sector is told of the window before the main window shows it, so that SystemWindowOf can
    // find it on the next request for this hex.
    sector.AddSystemWindow(table);
    AddSystemWindow(table);
    table->SetCaption(SectorSystemCaption(sector.Document(), hex));
    // The document may hold changes from an earlier window, so the fresh window's mark is set from
    // the document instead of starting clean.
    table->setWindowModified(system->Modified());
    return table;
}

void TMDIHost::OpenSectorFile(const QString& path) {
    RunCommand([this, &path] {
        if (SectorWindow* open = SectorOfFile(path)) {
            // Reading the file again would give a second window with a state of its own, so the
            // open one comes forward and the file moves up in the recent list.
            BringWindowToFront(open);
            ZuletztGeoeffnet->Add(open->FileName());
            return;
        }
        auto document = std::make_unique<SectorDocument>();
        // Caught here and not left to RunCommand, which would show the same message but leave the
        // unreadable path in the recent list. As the document has no window yet, a failure leaves
        // nothing behind on the screen.
        try {
            SectorNotes notes;
            Sector sector = ReadSectorFile(path, &notes);
            document->Load(std::move(sector), std::move(notes), path);
        } catch (...) {
            ShowCurrentFailure(dialogs_);
            ZuletztGeoeffnet->Remove(path);
            return;
        }
        OpenSectorWindow(std::move(document));
        // Folder and recent list are touched only after the sector has been read and its window
        // opened.
        RememberDialogFolder(path);
        ZuletztGeoeffnet->Add(path);
    });
}

SectorWindow* TMDIHost::SectorOfFile(const QString& path) const {
    // A sector that has not been saved has an empty name and must not match a path, hence the test
    // before SameFile.
    for (SectorWindow* sector : SectorWindows())
        if (!sector->FileName().isEmpty() && SameFile(sector->FileName(), path))
            return sector;
    return nullptr;
}

void TMDIHost::NeuerSektorClick() {
    RunCommand([this] {
        // The name offered uses the next number, but the counter moves only after the dialog was
        // accepted: with the counter at 2 it offers "Sektor 3", and offers it again after a
        // cancel.
        const std::optional<NewSectorChoice> choice =
            dialogs_.AskNewSector(QStringLiteral("Sektor ") + QString::number(sectorNumber_ + 1));
        if (!choice)
            return;
        ++sectorNumber_;
        // The seed is picked here, to be shown with the sector.
        const std::uint64_t seed = choice->seed.value_or(ClockSeed());
        // Size and density go straight from the dialog to the roll. If rolling throws, no window
        // is made and RunCommand reports it.
        OpenSectorWindow(std::make_unique<SectorDocument>(RollSector(
            choice->name.toStdString(), choice->width, choice->height, choice->density, seed)));
    });
}

void TMDIHost::SystemWindowClosed() {
    // Serves the Closed signal of both kinds of window. The closed one may still exist, hidden,
    // which is why ActiveTable and ActiveSector check for that.
    UpdateActions();
}

// Recomputes every state that depends on the open windows, the active one or the players' view
// from scratch. It keeps nothing from the last call, so it may be called at any time and more
// often than needed.
void TMDIHost::UpdateActions() {
    const bool open = !OpenWindows(*MdiArea).isEmpty();
    ButtonSave->setEnabled(open);
    ButtonAuto->setEnabled(open && !Spieleransicht->isChecked());
    Exportieren->setEnabled(open);
    Seitenansicht->setEnabled(open);
    Drucken->setEnabled(open);
    // Looked up once for the whole update. Both are null when no window is open or the current one
    // is already closed.
    TTable* active = ActiveTable();
    SectorWindow* sector = ActiveSector();
    // The players' view undoes nothing: it edits nothing.
    Bearbeiten->Update(active, sector && !sector->PlayersView() ? &sector->Document().UndoStack()
                                                                : nullptr);
    GanzeKarte->setEnabled(sector != nullptr);
    SystemeAlsDateien->setEnabled(sector != nullptr);
    // The system's map alone has no sector form.
    KarteSpeichernUnter->setEnabled(open && !sector);
    FensterListe->Update();
    // A seed rolls the hidden systems and rows again: the players' view
    // shows none, as the players' forms have none.
    std::optional<std::uint64_t> seed;
    // The system window in front decides; the sector's seed is used only when no system window is
    // active, so a sector's seed does not stand under one of its systems.
    if (active && !active->PlayersView())
        seed = active->Document().Seed();
    else if (!active && sector && !sector->PlayersView())
        seed = sector->Document().Seed();
    // Tests the optional and not the number, so a seed of 0 reads "Startwert: 0", while no seed
    // leaves the label empty.
    Status->setText(seed ? QStringLiteral("Startwert: %1").arg(*seed) : QString());
}

// Keeps exceptions out of Qt's event loop, which does not support them. Calls may be nested, as
// from OpenClick to OpenSystemFile: the inner one reports, and the outer one sees a normal return.
void TMDIHost::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        ShowCurrentFailure(dialogs_);
    }
}

void TMDIHost::NewClick() {
    RunCommand([this] {
        // Counted before the window is made, since OpenSystemWindow builds the caption from the
        // number as it stands.
        ++systemNumber_;
        OpenSystemWindow();
    });
}

void TMDIHost::OpenClick() {
    RunCommand([this] {
        const auto path = dialogs_.AskOpenPath();
        if (!path)
            return;
        OpenSystemFile(*path);
    });
}

// Used by the open dialog and the recent files alike, for systems and sectors. The content of a
// file is checked for a sector only if its name ends in ".json", in upper or lower case.
void TMDIHost::OpenSystemFile(const QString& path) {
    // A sector's JSON export is its sector file under another name.
    if (IsSectorPath(path) ||
        (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) && IsSectorJson(path))) {
        OpenSectorFile(path);
        return;
    }
    RunCommand([this, &path] {
        // Two windows of one file would each save over the other's changes.
        if (TTable* open = TableOfFile(path)) {
            BringToFront(open);
            ZuletztGeoeffnet->Add(open->FileName());
            return;
        }
        auto document = std::make_unique<SystemDocument>();
        std::optional<QString> message;
        // As for sectors, a file that cannot be read is reported here, so that its path can also
        // leave the recent list before any window exists.
        try {
            message = ReadDocumentFile(*document, path);
        } catch (...) {
            ShowCurrentFailure(dialogs_);
            ZuletztGeoeffnet->Remove(path);
            return;
        }
        // The document is filled by now; the window takes it over and is then told which file it
        // shows.
        OpenSystemWindow(std::move(document))->ShowReadFile(path);
        // Notes that lost their rows are said once, over the window they
        // are kept in.
        if (message)
            dialogs_.ShowMessage(MessageKind::Information, *message, MessageButtons::Ok);
    });
}

TTable* TMDIHost::TableOfFile(const QString& path) const {
    for (TTable* table : Tables())
        if (SameFile(table->FileName(), path))
            return table;
    return nullptr;
}

void TMDIHost::BringToFront(TTable* table) {
    BringWindowToFront(table);
}

void TMDIHost::BringWindowToFront(QMdiSubWindow* window) {
    // A minimised window would become active but stay an icon, so it is restored first.
    if (window->isMinimized())
        window->showNormal();
    MdiArea->setActiveSubWindow(window);
    window->raise();
}

void TMDIHost::SaveClick() {
    RunCommand([this] {
        // A system window is tried first, then a sector window; with neither in front the command
        // does nothing. The other commands on the active window follow the same pattern.
        if (TTable* table = ActiveTable())
            table->SaveSystem();
        else if (SectorWindow* sector = ActiveSector())
            sector->SaveSector();
    });
}

void TMDIHost::Speichernunter1Click() {
    RunCommand([this] {
        if (TTable* table = ActiveTable())
            table->SaveSystemAs();
        else if (SectorWindow* sector = ActiveSector())
            sector->SaveSectorAs();
    });
}

void TMDIHost::ExportierenClick() {
    RunCommand([this] {
        if (TTable* table = ActiveTable())
            table->ExportSystem();
        else if (SectorWindow* sector = ActiveSector())
            ExportSector(dialogs_, this, sector->Snapshot(), sector->Caption(),
                         sector->Document().NotesSnapshot(), sector->PlayersView());
    });
}

void TMDIHost::SektorAusOrdnerClick() {
    RunCommand([this] {
        SectorNotes notes;
        if (std::optional<Sector> sector = SectorFromFolder(dialogs_, this, &notes)) {
            auto document = std::make_unique<SectorDocument>();
            // The empty path marks a sector that has no file yet: it was put together from a
            // folder of systems. SectorOfFile passes over it until it is saved.
            document->Load(std::move(*sector), std::move(notes), QString());
            OpenSectorWindow(std::move(document));
        }
    });
}

void TMDIHost::KarteSpeichernUnterClick() {
    RunCommand([this] {
        if (TTable* table = ActiveTable())
            table->SaveMapAs();
    });
}

void TMDIHost::SystemkarteClick(bool checked) {
    // Stored for the next start, then passed to the open windows. Windows opened later read the
    // menu entry's check mark in AddSystemWindow.
    SetMapShownSetting(checked);
    for (TTable* table : Tables())
        table->SetMapShown(checked);
}

void TMDIHost::NotizenClick(bool checked) {
    SetNotesShownSetting(checked);
    for (TTable* table : Tables())
        table->SetNotesShown(checked);
    for (SectorWindow* sector : SectorWindows())
        sector->SetNotesShown(checked);
}

void TMDIHost::SpieleransichtClick(bool checked) {
    for (TTable* table : Tables())
        table->SetPlayersView(checked);
    for (SectorWindow* sector : SectorWindows())
        sector->SetPlayersView(checked);
    // Comes after the loops, because UpdateActions asks the windows themselves for their players'
    // view to choose the history and the seed.
    UpdateActions();
}

void TMDIHost::ButtonAutoClick() {
    RunCommand([this] {
        if (TTable* table = ActiveTable())
            table->GenerateSystem();
    });
}

void TMDIHost::AboutClick() {
    RunCommand([this] {
        if (aboutBox_)
            aboutBox_->ShowBox();
    });
}

void TMDIHost::QuitClick() {
    // Goes through closeEvent, so the menu entry asks the same questions as the window's own close
    // button.
    close();
}

// Works in two passes, first the questions and then the closing, so that a refusal at the last
// window still finds all the others open.
void TMDIHost::closeEvent(QCloseEvent* event) {
    // Every window is asked in turn; the first that refuses stops the quit
    // and no window closes. The systems of a sector are asked with it.
    const QList<SectorWindow*> sectors = SectorWindows();
    for (SectorWindow* sector : sectors) {
        // Only a sector with changes comes forward, so that the question appears over the window
        // it is about.
        if (sector->Modified())
            BringWindowToFront(sector);
        if (!sector->FormCloseQuery()) {
            event->ignore();
            return;
        }
    }
    const QList<TTable*> tables = Tables();
    for (TTable* table : tables) {
        // The user sees the system a question is about.
        table->CommitOpenEditor();
        // Tested after the open editor was committed, because text still being typed can turn an
        // unchanged system into a modified one.
        if (table->Modified())
            BringToFront(table);
        if (!table->FormCloseQuery()) {
            event->ignore();
            return;
        }
    }
    // From here on nothing can be refused: each window was asked above and is closed without a
    // second question.
    for (SectorWindow* sector : sectors)
        sector->CloseAgreed();
    // The list is fetched again instead of using `tables`, as closing the sectors may have taken
    // windows of their systems with it.
    for (TTable* table : Tables())
        table->CloseAgreed();
    // Saved only on a quit that goes through, and read back by the constructor.
    SetMainWindowGeometrySetting(saveGeometry());
    event->accept();
}

void TMDIHost::Nebeneinander1Click() {
    // One above the other, each as wide as the area; QMdiArea's own tiling
    // would make a grid.
    QList<QMdiSubWindow*> windows;
    // Creation order keeps each window in its place when the command is repeated, whichever was
    // active last. Minimised and hidden windows are left out.
    for (QMdiSubWindow* window : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    // Maximised windows have to go back to normal first, or they would not keep the geometry set
    // below.
    for (QMdiSubWindow* window : windows)
        window->showNormal();
    // Above the icons of the minimised windows, which stay in sight.
    const int height = ArrangeIcons(*MdiArea);
    const int width = MdiArea->viewport()->width();
    const auto count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        // Each bottom is the next window's top, so rounding leaves no gap: a height of 500 for
        // three windows gives edges at 0, 166, 333 and 500, that is heights of 166, 167 and 167.
        const int top = height * i / count;
        const int bottom = height * (i + 1) / count;
        windows[i]->setGeometry(0, top, width, bottom - top);
    }
}

void TMDIHost::berlappend1Click() {
    // Cascading comes first because it sets sizes as well as places; widening the grids before it
    // would be undone.
    MdiArea->cascadeSubWindows();
    // Qt gives them their size hints, a fraction of the grid's width.
    for (TTable* table : Tables())
        table->WidenToColumns(TTable::Place::Keep);
    // Done last, with the final sizes: the icons are arranged first, and the height this returns
    // is the limit the windows are kept above.
    KeepAboveIcons(*MdiArea, ArrangeIcons(*MdiArea));
}

void TMDIHost::SymboleAnordnen1Click() {
    // The returned height is not needed here, as the other windows stay where they are.
    ArrangeIcons(*MdiArea);
}

} // namespace kelvoran
