// A browser game's frame drawn by a canvas renderer against the same frame drawn by a WebGL
// renderer, each a page run headless in the player (800x600, one pixel a point): the sprites
// scene (200 sprites from small canvases drawn once, 60 'lighter' particles, a score text drawn
// into its own canvas when it changes, a stroked rectangle) and the tinted scene (2,000 sprites,
// a canvas each). The pages (canvas_scenes/scene.js) time their frames on the wall clock, and the
// bench reads the player's processor time over the same frames (all threads), which a loaded
// machine changes less; the runs take turns, 2D then WebGL, so that both meet the same load.
// Prints the median frames a second of each and the ratio 2D / WebGL (the target: at least
// 0.8), the same for frames per processor second, and the load average.
//
//   canvas_game_bench [--rounds N] [--player PATH]... [--write-pages DIR]
// More than one --player (say, a build before a change and one after) runs each in the same turns.
// --write-pages writes the four pages for a browser and runs nothing.
#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 2> kKinds{"sprites", "tinted"};
constexpr std::array<const char*, 2> kRenderers{"2d", "webgl"};
constexpr int kWarmUpFrames = 30;
// A run is over once its page has printed; the frame limit only stops a page that never does.
constexpr int kTimedFrames = 150;
constexpr int kTimedFramesTinted = 40;
constexpr double kTarget = 0.8;

std::string pageName(const char* kind, const char* renderer) { return std::string(kind) + "-" + renderer; }

bool writePage(const fs::path& folder, const char* kind, const char* renderer) {
    std::error_code error;
    fs::create_directories(folder, error);
    fs::copy_file(fs::path(LARCH_CANVAS_SCENES_DIR) / "scene.js", folder / "scene.js",
                  fs::copy_options::overwrite_existing, error);
    if (error) return false;
    const int frames = std::string(kind) == "tinted" ? kTimedFramesTinted : kTimedFrames;
    std::ofstream page(folder / "index.html");
    page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>body{margin:0}</style></head><body>\n"
         << "<script>window.SCENE = { kind: '" << kind << "', renderer: '" << renderer
         << "', warmUp: " << kWarmUpFrames << ", frames: " << frames << " };</script>\n"
         << "<script src=\"scene.js\"></script>\n</body></html>\n";
    return static_cast<bool>(page);
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The processor time the process has had so far, all its threads, in seconds; 0 when unknown.
double processorSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command name (in brackets, which may hold spaces): utime is the 12th.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12) user = std::stoull(field);
        if (i == 13) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A page's timed frames: a second of the wall clock, and a second of processor time (every
// thread's, the rasteriser's too), which the machine's load changes less.
struct Rate {
    double wall = 0;
    double processor = 0;
};

// Runs the player on the page until it prints its frame rate (then stops it); nullopt when it
// ends without one.
std::optional<Rate> runPage(const std::string& player, const fs::path& page, const fs::path& home) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // The engine's log would bury the figures.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        setenv("LARCH_WINDOW", "none", 1);
        setenv("LARCH_HOME", home.c_str(), 1);
        if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "3", 1);
        const std::string frames = std::to_string(kWarmUpFrames + kTimedFrames + 30);
        execl(player.c_str(), player.c_str(), "--frames", frames.c_str(), "--size", "800x600", "--scale", "1",
              page.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    FILE* out = fdopen(pipeEnds[0], "r");
    std::optional<Rate> rate;
    double started = 0;
    char line[4096];
    while (out && std::fgets(line, sizeof line, out)) {
        if (std::strstr(line, "scene-start")) started = processorSeconds(child);
        const char* at = std::strstr(line, "scene-fps ");
        if (!at) continue;
        const double used = processorSeconds(child) - started;
        std::istringstream words(at);
        std::string tag, kind, renderer;
        double value = 0;
        if (words >> tag >> kind >> renderer >> value) {
            const int frames = kind == "tinted" ? kTimedFramesTinted : kTimedFrames;
            rate = Rate{value, used > 0 && started > 0 ? frames / used : 0};
        }
        break;
    }
    kill(child, SIGTERM);
    if (out) std::fclose(out);
    int status = 0;
    waitpid(child, &status, 0);
    return rate;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::vector<std::string> players;
    std::string pagesOnly;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--player" && i + 1 < argc) {
            players.emplace_back(argv[++i]);
        } else if (arg == "--write-pages" && i + 1 < argc) {
            pagesOnly = argv[++i];
        } else {
            std::fprintf(stderr, "usage: canvas_game_bench [--rounds N] [--player PATH]... [--write-pages DIR]\n");
            return 2;
        }
    }
    if (players.empty()) players.emplace_back(LARCH_PLAYER_PATH);

    std::error_code error;
    const fs::path root = pagesOnly.empty() ? fs::temp_directory_path() / ("canvas_game_bench." + std::to_string(getpid()))
                                            : fs::path(pagesOnly);
    for (const char* kind : kKinds)
        for (const char* renderer : kRenderers)
            if (!writePage(root / pageName(kind, renderer), kind, renderer)) {
                std::fprintf(stderr, "canvas_game_bench: cannot write the pages under %s\n", root.c_str());
                return 1;
            }
    if (!pagesOnly.empty()) {
        std::printf("pages written under %s\n", root.c_str());
        return 0;
    }

    std::printf("load average at the start: %s\n", loadAverage().c_str());
    // Frames a second by player, page: on the wall clock, and per second of processor time.
    std::map<std::string, std::map<std::string, std::vector<double>>> wall, processor;
    bool failed = false;
    for (const char* kind : kKinds) {
        for (int round = 0; round < rounds; ++round) {
            for (size_t p = 0; p < players.size(); ++p) {
                for (const char* renderer : kRenderers) {
                    const std::string name = pageName(kind, renderer);
                    const fs::path home = root / ("home-" + std::to_string(p));
                    fs::create_directories(home, error);
                    const std::optional<Rate> rate = runPage(players[p], root / name, home);
                    if (!rate) {
                        std::fprintf(stderr, "canvas_game_bench: %s printed no frame rate on %s\n", players[p].c_str(),
                                     name.c_str());
                        failed = true;
                        continue;
                    }
                    wall[players[p]][name].push_back(rate->wall);
                    processor[players[p]][name].push_back(rate->processor);
                }
            }
        }
    }
    for (const std::string& player : players) {
        std::printf("%s\n", player.c_str());
        for (const char* kind : kKinds) {
            const std::string canvas = pageName(kind, "2d"), webgl = pageName(kind, "webgl");
            const double canvasWall = median(wall[player][canvas]), webglWall = median(wall[player][webgl]);
            const double canvasProcessor = median(processor[player][canvas]);
            const double webglProcessor = median(processor[player][webgl]);
            std::printf("  %-8s 2D %7.2f fps, WebGL %7.2f fps (median of %d): 2D / WebGL = %.3f (target >= %.1f)\n",
                        kind, canvasWall, webglWall, rounds, webglWall > 0 ? canvasWall / webglWall : 0.0, kTarget);
            std::printf("  %-8s frames per processor second: 2D %.2f, WebGL %.2f: 2D / WebGL = %.3f\n", "",
                        canvasProcessor, webglProcessor, webglProcessor > 0 ? canvasProcessor / webglProcessor : 0.0);
        }
    }
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    fs::remove_all(root, error);
    return failed ? 1 : 0;
}
