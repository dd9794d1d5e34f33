#pragma once

class QWidget;

// Takes a widget out of its page at once, so nothing finds it by name any more, and deletes it
// only later: its button may be the one being pressed now.
void retire(QWidget *widget);
