#pragma once
#include <vector>
#include "learners/User.h"
namespace zidezo {
std::vector<TLayoutRecord> DefaultStandardLayout();
}
