// The signed claim request that every props-mall claim, draw and order posts to the game server.
#pragma once

#include "sdk/gx/core/role_models.h"

#include "platform/foundation/percent_encoding.h"

#include <string>

namespace gx {

struct ClaimValues {
    std::string menuId;
    std::string goodId;
    std::string remarks;
};

// The sign string (without the key): menu_id, good_id, platform_id, super_user_id, role_id,
// player_id, server_id, game_id, remarks, random; an absent role value reads "(null)".
std::string claimSignInput(const ClaimValues& claim, const SuperRoleModel& role, const std::string& gameId,
                           const std::string& random);

// The form fields in wire order, with a fresh random and its sign; an absent role value is left out.
platform::FormFields claimForm(const ClaimValues& claim, const SuperRoleModel& role, const std::string& gameId,
                               const std::string& gameKey);
// The same with a given random (tests and the fuzz target).
platform::FormFields claimFormWithRandom(const ClaimValues& claim, const SuperRoleModel& role,
                                         const std::string& gameId, const std::string& gameKey,
                                         const std::string& random);

}  // namespace gx
