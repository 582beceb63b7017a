#pragma once
// Explanatory texts of the dialogs: plain, wrapped labels.

class QLabel;
class QWidget;

QLabel* Note(const char* text, QWidget* parent);
// The warning beside a programming-speed list, in red.
QLabel* SpeedNote(QWidget* parent);
