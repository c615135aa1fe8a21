// Sample data the props-mall gallery pages share: prop lists and the game server's success reply.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace gallery {

inline nlohmann::json galleryProps(int count) {
    const char* names[] = {"金币", "钻石", "经验药水", "强化石", "神秘宝箱", "体力"};
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"name", names[i % 6]}, {"amount", (i + 1) * 50}, {"desc", std::string(names[i % 6]) + "，可在背包中使用。"}});
    return list;
}

inline nlohmann::json mallOk(nlohmann::json data) {
    return {{"code", "200"}, {"msg", "成功"}, {"data", std::move(data)}};
}

}  // namespace gallery
