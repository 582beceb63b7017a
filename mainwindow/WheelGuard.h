#pragma once
// In a page that scrolls, the wheel scrolls the page: a choice list takes the wheel only once the
// user has put the focus on it, so scrolling past a fuse setting never changes it.

class QWidget;

// Every choice list now in `page`; the guard lives as long as the page.
void GuardChoicesFromWheel(QWidget& page);
