// The page classes of the limited-time, cumulative-charge, online-welfare and holiday-welfare
// menus (2, 6, 8 and 10), added to a content table's page table.
#pragma once

#include "sdk/gx/pages/gifts_content_table.h"

namespace gx {

void addTimedAndWelfarePages(GiftPageTable& pages);

}  // namespace gx
