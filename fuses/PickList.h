#pragma once
// Filling the pick lists of the fuse pages.

#include <initializer_list>
#include <string>

class QComboBox;

// The entries in order, none selected.
void FillPickList(QComboBox& list, std::initializer_list<const char*> entries);
// A non-empty text (entries joined by CR LF) replaces the entries, none selected; an empty one keeps them.
void ReplaceEntries(QComboBox& list, const std::string& text);
