#pragma once
// Filling the pick lists of the fuse pages.

#include <initializer_list>
#include <string>

class QComboBox;
class QWidget;

// A new list of parent's with the entries in order, none selected.
QComboBox* NewPickList(std::initializer_list<const char*> entries, QWidget* parent);
// A non-empty text (entries joined by CR LF) replaces the entries, none selected; an empty one keeps them.
void ReplaceEntries(QComboBox& list, const std::string& text);
