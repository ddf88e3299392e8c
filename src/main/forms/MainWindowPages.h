#pragma once
// The main window's client area: the remote picture's column on the left, and the tab bar over
// the page whose splitter holds the upper and lower key grid areas. The grids dock in later.

class QMainWindow;
class QSplitter;
class QTabBar;
class QWidget;

namespace ir::main::forms {

class RemotePictureWidget;

// Height of a key grid's toolbar: neither grid area is made smaller than that.
inline constexpr int kGridToolbarHeight = 60;

struct MainWindowPages {
    QWidget* picturePanel = nullptr;
    RemotePictureWidget* picture = nullptr;
    QTabBar* slotTabs = nullptr;
    QWidget* pagePanel = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* upperPanel = nullptr;
    QWidget* lowerPanel = nullptr;
};

// Built as the window's central widget.
MainWindowPages buildMainWindowPages(QMainWindow& window);

} // namespace ir::main::forms
