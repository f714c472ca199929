#include "mdi_host.h"

#include "about_box.h"
#include "pictures.h"
#include "table.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvoran {

namespace {
constexpr int SpeedbarHeight = 27;
constexpr int SpeedButtonSize = 23;
constexpr int SpeedPictureSize = 19;
constexpr int StatusbarHeight = 18;
} // namespace

TMDIHost::TMDIHost(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Kelvoran Creator"));
    setWindowIcon(MainWindowPicture());
    setGeometry(20, 17, 594, 449);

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
    layout->addWidget(MdiArea, 1);
    setCentralWidget(client);

    CreateStatusbar();

    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMDIHost::UpdateActions);
}

TMDIHost::~TMDIHost() {
    // Qt deletes the area and its windows after this body, when the main
    // window is no longer whole; the area activates the remaining windows one
    // by one as the others go. None of that may reach the main window.
    MdiArea->disconnect(this);
    for (TTable* table : MdiArea->findChildren<TTable*>())
        table->disconnect(this);
}

void TMDIHost::SetAboutBox(TAboutBox* aboutBox) {
    aboutBox_ = aboutBox;
}

void TMDIHost::CreateMenu() {
    MainMenu = menuBar();
    Projekt = MainMenu->addMenu(QStringLiteral("&Projekt"));
    New = Projekt->addAction(QStringLiteral("&Neu..."));
    Open = Projekt->addAction(QStringLiteral("&Öffnen..."));
    Save = Projekt->addAction(QStringLiteral("&Speichern"));
    Speichernunter1 = Projekt->addAction(QStringLiteral("Speichern &unter..."));
    N1 = Projekt->addSeparator();
    About = Projekt->addAction(QStringLiteral("&Über..."));
    N2 = Projekt->addSeparator();
    Quit = Projekt->addAction(QStringLiteral("&Beenden"));

    Fenster1 = MainMenu->addMenu(QStringLiteral("Fenster"));
    Nebeneinander1 = Fenster1->addAction(QStringLiteral("Übereinander"));
    berlappend1 = Fenster1->addAction(QStringLiteral("Überlappend"));
    SymboleAnordnen1 = Fenster1->addAction(QStringLiteral("Symbole anordnen"));

    connect(New, &QAction::triggered, this, &TMDIHost::NewClick);
    connect(Open, &QAction::triggered, this, &TMDIHost::OpenClick);
    connect(Save, &QAction::triggered, this, &TMDIHost::SaveClick);
    connect(Speichernunter1, &QAction::triggered, this, &TMDIHost::Speichernunter1Click);
    connect(About, &QAction::triggered, this, &TMDIHost::AboutClick);
    connect(Quit, &QAction::triggered, this, &TMDIHost::QuitClick);
    connect(Nebeneinander1, &QAction::triggered, this, &TMDIHost::Nebeneinander1Click);
    connect(berlappend1, &QAction::triggered, this, &TMDIHost::berlappend1Click);
    connect(SymboleAnordnen1, &QAction::triggered, this, &TMDIHost::SymboleAnordnen1Click);
}

QToolButton* TMDIHost::AddSpeedButton(int left, const QIcon& picture, const QString& hint) {
    auto* button = new QToolButton(Speedbar);
    button->setGeometry(left, 2, SpeedButtonSize, SpeedButtonSize);
    button->setIcon(picture);
    button->setIconSize(QSize(SpeedPictureSize, SpeedPictureSize));
    button->setToolTip(hint);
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
    ButtonOpen = AddSpeedButton(26, OpenPicture(), QStringLiteral("Projekt laden"));
    ButtonSave = AddSpeedButton(48, SavePicture(), QStringLiteral("Projekt speichern"));
    ButtonAuto = AddSpeedButton(75, AutoPicture(), QStringLiteral("Automatische Erstellung"));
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
}

void TMDIHost::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMDIHost::FormShow() {
    systemNumber_ = 0;
}

QList<TTable*> TMDIHost::Tables() const {
    QList<TTable*> tables;
    for (QMdiSubWindow* window : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* table = qobject_cast<TTable*>(window); table && !table->IsClosed())
            tables.append(table);
    return tables;
}

TTable* TMDIHost::ActiveTable() const {
    auto* table = qobject_cast<TTable*>(MdiArea->currentSubWindow());
    return table && !table->IsClosed() ? table : nullptr;
}

int TMDIHost::TableCount() const {
    return static_cast<int>(Tables().size());
}

TTable* TMDIHost::OpenSystemWindow() {
    const QString caption = QStringLiteral("System ") + QString::number(systemNumber_);
    auto* table = new TTable(dialogs_);
    connect(table, &TTable::Activated, this, &TMDIHost::UpdateActions);
    connect(table, &TTable::Closed, this, &TMDIHost::SystemWindowClosed);
    MdiArea->addSubWindow(table);
    table->showMaximized();
    MdiArea->setActiveSubWindow(table);
    table->setWindowTitle(caption);
    table->raise();
    UpdateActions();
    return table;
}

void TMDIHost::SystemWindowClosed() {
    UpdateActions();
}

void TMDIHost::UpdateActions() {
    const bool open = TableCount() > 0;
    ButtonSave->setEnabled(open);
    ButtonAuto->setEnabled(open);
}

void TMDIHost::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        ShowCurrentFailure(dialogs_);
    }
}

void TMDIHost::NewClick() {
    RunCommand([this] {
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

void TMDIHost::OpenSystemFile(const QString& path) {
    RunCommand([this, &path] { OpenSystemWindow()->ReadSystemFile(path); });
}

void TMDIHost::SaveClick() {
    RunCommand([this] {
        if (TTable* table = ActiveTable())
            table->SaveSystem();
    });
}

void TMDIHost::Speichernunter1Click() {
    RunCommand([this] {
        if (TTable* table = ActiveTable())
            table->SaveSystemAs();
    });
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
    close();
}

void TMDIHost::closeEvent(QCloseEvent* event) {
    const QList<TTable*> tables = Tables();
    // Every window is asked in turn; the first that refuses stops the quit
    // and no window closes.
    for (TTable* table : tables) {
        if (!table->FormCloseQuery()) {
            event->ignore();
            return;
        }
    }
    for (TTable* table : tables)
        table->CloseAgreed();
    event->accept();
}

void TMDIHost::Nebeneinander1Click() {
    // One above the other, each as wide as the area; QMdiArea's own tiling
    // would make a grid.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const auto count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        const int top = area.height() * i / count;
        const int bottom = area.height() * (i + 1) / count;
        windows[i]->showNormal();
        windows[i]->setGeometry(0, top, area.width(), bottom - top);
    }
}

void TMDIHost::berlappend1Click() {
    MdiArea->cascadeSubWindows();
}

void TMDIHost::SymboleAnordnen1Click() {
    // Minimised windows in rows along the bottom, left to right, the next row
    // above when one is full.
    const QRect area = MdiArea->viewport()->rect();
    int left = 0;
    int bottom = area.height();
    for (QMdiSubWindow* window : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() || !window->isMinimized())
            continue;
        const QSize size = window->size();
        if (left > 0 && left + size.width() > area.width()) {
            left = 0;
            bottom -= size.height();
        }
        window->move(left, bottom - size.height());
        left += size.width();
    }
}

} // namespace kelvoran
