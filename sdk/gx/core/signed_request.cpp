// Building and signing the claim form.
#include "sdk/gx/core/signed_request.h"

#include "sdk/gx/core/data_format.h"

namespace gx {

// Builds the claim form and its MD5 sign. claimForm draws a random and hands over to
// claimFormWithRandom, which lists the fields and signs the text that claimSignInput joins. The
// same random must be in the form and in the sign, and the order of the joined parts is part of
// the sign.
std::string claimSignInput(const ClaimValues& claim, const SuperRoleModel& role, const std::string& gameId,
                           const std::string& random) {
    return claim.menuId + claim.goodId + signText(role.platform_id) + signText(role.super_user_id) +
           signText(role.superrole_id) + signText(role.role_id) + signText(role.service_id) + gameId + claim.remarks +
           random;
}

platform::FormFields claimFormWithRandom(const ClaimValues& claim, const SuperRoleModel& role,
                                         const std::string& gameId, const std::string& gameKey,
                                         const std::string& random) {
    platform::FormFields form;
    // Plain strings convert to a present Text, so they are sent even when empty; only absent role
    // values are skipped, though the sign still has "(null)" in their place.
    const auto add = [&form](const char* name, const Text& value) {
        if (value) form.emplace_back(name, *value);
    };
    add("game_id", gameId);
    // The names cross over: superrole_id travels as "role_id", and the role's own role_id as
    // "player_id".
    add("role_id", role.superrole_id);
    add("role_name", role.role_name);
    add("server_id", role.service_id);
    add("menu_id", claim.menuId);
    add("good_id", claim.goodId);
    add("platform_id", role.platform_id);
    add("super_user_id", role.super_user_id);
    add("player_id", role.role_id);
    add("remarks", claim.remarks);
    add("random", random);
    // The key follows the random at the end of the hashed text and is not sent as a field.
    add("sign", md5Text(claimSignInput(claim, role, gameId, random) + gameKey));
    return form;
}

platform::FormFields claimForm(const ClaimValues& claim, const SuperRoleModel& role, const std::string& gameId,
                               const std::string& gameKey) {
    return claimFormWithRandom(claim, role, gameId, gameKey, randomStr());
}

}  // namespace gx
