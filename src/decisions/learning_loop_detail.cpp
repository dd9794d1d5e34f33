/*
 * The base is built first and copies `name`; only then is it moved.
 */
#include "decisions/learning_loop_detail.h"

using namespace Qt::StringLiterals;

LearningLoopDetail::LearningLoopDetail(QString name, QWidget *parent)
    : PlaceholderPage(u"bolt.circle"_s, name, u"learning-loop"_s, parent)
    , m_name(std::move(name))
{ }
