// XMLHttpRequest of the web adapter against a loopback server: the event order of asynchronous
// and synchronous requests, shared downloads (only reads of one method share), Blob bodies,
// binary and blob responses, response headers, failures and timeouts.
#include "tests/engine/scripts/services/services_test_support.h"

#include <atomic>

namespace larch::playertest {
namespace {

// get(name, type, sync) sends a GET whose events are logged as "<name> <event>".
constexpr const char* kXhrHarness = R"JS(
function watch(xhr, name) {
  xhr.onreadystatechange = function () { log(name + ' rs' + xhr.readyState + ' ' + xhr.status); };
  xhr.addEventListener('progress', function (e) { log(name + ' progress ' + e.loaded + '/' + e.total); });
  xhr.addEventListener('load', function () {
    var r = xhr.response;
    log(name + ' load ' + (r instanceof ArrayBuffer ? 'AB[' + Array.prototype.join.call(new Uint8Array(r), ',') + ']'
                                                     : r) + (xhr.responseText === r ? '' : ' text differs'));
  });
  xhr.addEventListener('error', function (e) { log(name + ' error ' + e.error + ' ' + xhr.status); });
  xhr.addEventListener('timeout', function () { log(name + ' timeout ' + xhr.readyState); });
  return xhr;
}
// The lines of one request, in order.
function linesOf(name) {
  return lines.filter(function (line) { return line.indexOf(name + ' ') === 0; }).join(';');
}
function request(method, url, name, async) {
  var xhr = watch(new XMLHttpRequest(), name);
  if (async === false) xhr.open(method, url, false); else xhr.open(method, url, true);
  return xhr;
}
)JS";

class XhrTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        auto& s = http.server();
        s.Get("/game/data.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++gets;
            response.set_header("X-Alpha", "1");
            response.set_header("X-Beta", "two");
            response.set_content("hello", "text/plain");
        });
        s.Get(R"(/game/(d\d)\.txt)", [this](const httplib::Request&, httplib::Response& response) {
            ++gets;
            response.set_content("hello", "text/plain");
        });
        s.Put(R"(/game/(d\d)\.txt)", [this](const httplib::Request& request, httplib::Response& response) {
            ++puts;
            response.set_content("stored " + request.body, "text/plain");
        });
        // The method and body as the server saw them.
        const auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            ++echoes;
            response.set_content(request.method + " [" + request.body + "]", "text/plain");
        };
        s.Delete(R"(/game/(data\.txt|echo))", echo);
        s.Patch("/game/echo", echo);
        s.Options("/game/echo", echo);
        s.Post("/game/type", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Content-Type") + "|" + request.body, "text/plain");
        });
        s.Get("/game/bytes.bin", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string("\x01\x02\xff", 3), "application/octet-stream");
        });
        s.Get("/game/missing.txt", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no", "text/plain");
        });
        s.Get("/game/gone.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++gets;
            // The good copy must be asked for again, not served fresh from the cache.
            response.set_header("Cache-Control", "no-cache");
            if (goneAnswers404) response.status = 404;
            response.set_content(goneAnswers404 ? "gone" : "kept", "text/plain");
        });
        // The head at once, then 60 bytes over a minute: no wait for more data is ever long.
        s.Get("/game/drip.txt", [](const httplib::Request&, httplib::Response& response) {
            dripBody(response, 60, std::chrono::seconds(1));
        });
        s.Get("/game/moved.txt", [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", "data.txt");
        });
        s.Get("/game/nowhere.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++gets;
            response.status = 302;
            response.set_content("no Location", "text/plain");
        });
        s.Get("/game/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("[" + request.get_param_value("q") + "]", "text/plain");
        });
        s.Get("/game/slow.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++gets;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("late", "text/plain");
        });
        // The header and a first byte at once, the rest once `released` (or after a minute).
        s.Get("/game/held.txt", [this](const httplib::Request&, httplib::Response& response) {
            ++gets;
            response.set_header("X-Held", "yes");
            response.set_chunked_content_provider("text/plain", [this, sent = 0](size_t, httplib::DataSink& sink) mutable {
                if (sent == 1) {
                    for (int i = 0; i < 600 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                if (sent == 2) {
                    sink.done();
                    return true;
                }
                ++sent;
                return sink.write(sent == 1 ? "h" : "eld", sent == 1 ? 1 : 3);
            });
        });
        // A count a page polls: no Cache-Control, Expires, Last-Modified or ETag.
        s.Get("/game/count/poll", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content("n=" + std::to_string(++polls), "text/plain");
        });
        s.Get("/game/tagged.txt", [this](const httplib::Request& request, httplib::Response& response) {
            ++gets;
            response.set_header("ETag", "\"v1\"");
            if (request.get_header_value("If-None-Match") == "\"v1\"") {
                response.status = 304;
                return;
            }
            response.set_header("X-Custom", "stored");
            response.set_content("tagged", "text/plain");
        });
        // 304 whatever was asked, with no copy anywhere to confirm; "nmbody" carries bytes it may not.
        s.Get(R"(/game/(nm|nmbody)\.txt)", [this](const httplib::Request& request, httplib::Response& response) {
            ++gets;
            response.status = 304;
            response.set_header("ETag", "\"n1\"");
            if (request.matches[1] == "nmbody") response.set_content("hello", "text/plain");
        });
        s.Get("/game/cookie.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "sid=1");
            response.set_content("kept", "text/plain");
        });
        // Part of a chunked body, then the connection ends.
        s.Get("/game/cut.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "sid=1");
            response.set_chunked_content_provider("text/plain", [sent = false](size_t, httplib::DataSink& sink) mutable {
                if (sent) return false;
                sent = true;
                return sink.write("abc", 3);
            });
        });
        s.Get("/game/j.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"a\":[1,2],\"b\":\"x\"}", "application/json");
        });
        s.Get("/game/bad.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("not json{", "application/json");
        });
        // Redirects of a request with a body to /game/seen, which answers with what it got.
        for (int code : {301, 302, 303, 307, 308}) {
            const auto redirect = [code](const httplib::Request&, httplib::Response& response) {
                response.status = code;
                response.set_header("Location", "seen");
            };
            s.Post("/game/to" + std::to_string(code), redirect);
            s.Put("/game/to" + std::to_string(code), redirect);
        }
        const auto seen = [](const httplib::Request& request, httplib::Response& response) {
            std::string text = request.method + " [" + request.body + "] " + request.get_header_value("Content-Type");
            for (const char* name : {"Host", "Cookie", "Referer", "Origin", "Connection", "Keep-Alive", "Upgrade",
                                     "Sec-Foo", "Proxy-Foo", "X-HTTP-Method-Override", "X-Ok"}) {
                if (request.has_header(name)) text += std::string(" ") + name + "=" + request.get_header_value(name);
            }
            response.set_content(text, "text/plain");
        };
        s.Get("/game/seen", seen);
        // REST-style paths, where one URL's cache file stands where another's folder belongs.
        s.Get(R"(/game/rest/.*)", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("Cache-Control", "max-age=60");
            response.set_content("at " + request.path.substr(11, 40), "text/plain");
        });
        s.Post("/game/seen", seen);
        s.Put("/game/seen", seen);
        // Takes the body, then answers once `released` (or after a minute): past any time limit.
        s.Post("/game/slowpost", [this](const httplib::Request&, httplib::Response& response) {
            for (int i = 0; i < 600 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            response.set_content("late", "text/plain");
        });
        // 20000 bytes with their length announced: the first 4000 at once, the rest once `released`.
        s.Get("/game/big.bin", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(20000, "application/octet-stream",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= 4000) {
                    for (int i = 0; i < 600 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                const std::string piece(offset < 4000 ? 4000 : 16000, 'b');
                return sink.write(piece.data(), piece.size());
            });
        });
        startWeb();
        js(kXhrHarness);
    }

    std::atomic<int> gets{0};
    std::atomic<int> polls{0};
    std::atomic<int> puts{0};
    std::atomic<int> echoes{0};
    std::atomic<bool> goneAnswers404{false};
    std::atomic<bool> released{false};
};

TEST_F(XhrTest, AsynchronousGetRaisesItsEventsInOrder) {
    EXPECT_EQ(js("XMLHttpRequest.DONE + ',' + new XMLHttpRequest().OPENED + ',' + new XMLHttpRequest().readyState"),
              "4,1,0");
    js("request('GET', 'data.txt', 'a').send(); log('sent');");
    ASSERT_TRUE(framesUntil("lines.length >= 7"));
    EXPECT_EQ(js("take()"), "a rs1 0;sent;a rs2 200;a rs3 200;a progress 5/5;a rs4 200;a load hello");
}

// As in a browser, progress tells the bytes received as they come, against the announced length,
// and ends with all of them; a body sent tells its upload's progress and end before the answer.
TEST_F(XhrTest, ProgressTellsTheBytesAsTheyArrive) {
    js("var big = new XMLHttpRequest(); big.open('GET', 'big.bin'); big.responseType = 'arraybuffer';"
       "var seen = [];"
       "big.onprogress = function (e) { seen.push([e.loaded, e.total, e.lengthComputable, big.readyState].join(' ')); };"
       "big.onloadend = function (e) { log('end ' + e.loaded + ' ' + e.total + ' ' + big.response.byteLength); };"
       "big.send();");
    ASSERT_TRUE(framesUntil("seen.length >= 1"));
    const std::string first = js("seen[0]");
    const int loaded = std::stoi(first);
    EXPECT_GT(loaded, 0) << first;
    EXPECT_LT(loaded, 20000) << first;
    EXPECT_TRUE(first.ends_with(" 20000 true 3")) << first;
    released = true;
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "end 20000 20000 20000");
    EXPECT_EQ(js("seen[seen.length - 1]"), "20000 20000 true 3");

    js("var up = new XMLHttpRequest(); up.open('POST', 'seen');"
       "['loadstart', 'progress', 'load', 'loadend'].forEach(function (type) {"
       "  up.upload.addEventListener(type, function (e) { log('up ' + type + ' ' + e.loaded + '/' + e.total); }); });"
       "up.onreadystatechange = function () { if (up.readyState === 2) log('rs2'); };"
       "up.onload = function () { log('load'); };"
       "up.send('h\u00e9llo');");
    ASSERT_TRUE(framesUntil("lines.indexOf('load') >= 0"));
    const std::string upload = js("take()");
    EXPECT_TRUE(upload.starts_with("up loadstart 0/6;")) << upload;
    EXPECT_NE(upload.find("up progress 6/6;up load 6/6;up loadend 6/6;rs2;"), std::string::npos) << upload;
    EXPECT_EQ(js("up.upload instanceof XMLHttpRequestUpload"), "true");
}

TEST_F(XhrTest, OpenWithoutTheAsyncArgumentIsAsynchronous) {
    js("var two = watch(new XMLHttpRequest(), 'two'); two.open('GET', 'data.txt'); two.send(); log('sent');");
    ASSERT_TRUE(framesUntil("lines.length >= 7"));
    EXPECT_EQ(js("take()"), "two rs1 0;sent;two rs2 200;two rs3 200;two progress 5/5;two rs4 200;two load hello");
}

// As in a browser, a synchronous request that succeeded answers its status and headers.
TEST_F(XhrTest, SynchronousRequestFinishesInsideSendWithItsStatus) {
    js("var sync = request('GET', 'data.txt', 's', false); sync.send(); log('after send');");
    EXPECT_EQ(js("take()"), "s rs1 0;s rs3 200;s rs4 200;s load hello;after send");
    EXPECT_EQ(js("sync.getResponseHeader('X-Beta')"), "two");
    // Answered from the engine's copy, it is still a 200.
    js("var again = request('GET', 'data.txt', 'c', false); again.send();");
    EXPECT_EQ(js("again.status + ' ' + again.responseText"), "200 hello");
}

// The time limit counts from send(), as XMLHttpRequest defines it: a server that drips a byte every
// second for a minute ends in "timeout" when the limit is up, synchronous or not. The asynchronous
// one's limit is long enough that its head, sent at once, comes first on a busy machine too.
TEST_F(XhrTest, TimeoutCountsFromTheStartOfTheRequest) {
    js("var sd = request('GET', 'drip.txt?sync', 'sd', false); sd.timeout = 300; sd.send(); log('after send');");
    EXPECT_EQ(js("take()"), "sd rs1 0;sd rs4 0;sd timeout 4;after send");
    js("var ad = request('GET', 'drip.txt?async', 'ad'); ad.timeout = 5000; ad.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('ad timeout') >= 0"));
    EXPECT_EQ(js("take()"), "ad rs1 0;ad rs2 200;ad rs4 0;ad timeout 4");
}

// A same-origin redirect is followed, as a browser follows it, synchronous or not.
TEST_F(XhrTest, ASameOriginRedirectIsFollowed) {
    js("request('GET', 'moved.txt', 'm').send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('m load') >= 0 || lines.join().indexOf('m error') >= 0"));
    EXPECT_EQ(js("take()"), "m rs1 0;m rs2 200;m rs3 200;m progress 5/5;m rs4 200;m load hello");
    js("var ms = request('GET', 'moved.txt?sync', 'ms', false); ms.send();");
    EXPECT_EQ(js("take()"), "ms rs1 0;ms rs3 200;ms rs4 200;ms load hello");
}

// As in a browser, a redirect status without a Location is the answer, with its body; it is no
// copy of the URL, so the next request asks again.
TEST_F(XhrTest, ARedirectWithoutALocationIsTheAnswer) {
    js("request('GET', 'nowhere.txt', 'n').send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('n load') >= 0 || lines.join().indexOf('n error') >= 0"));
    EXPECT_EQ(js("take().split(';').pop()"), "n load no Location");
    js("var ns = request('GET', 'nowhere.txt', 'ns', false); ns.send();");
    EXPECT_EQ(js("take().split(';').pop() + ' ' + ns.status"), "ns load no Location 302");
    EXPECT_EQ(gets, 2);
}

// Escapes already in a URL reach the server once, not escaped again.
TEST_F(XhrTest, EscapesInTheUrlAreSentAsTheyAre) {
    js("request('GET', 'echo?q=a%20b', 'e', false).send();");
    EXPECT_NE(js("take()").find("e load [a b]"), std::string::npos);
    js("request('GET', 'echo?q=100%25%26', 'p').send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('p load') >= 0"));
    EXPECT_NE(js("take()").find("p load [100%&]"), std::string::npos);
}

// Each request that shares a download hears its answer as if it had its own: the status and the
// headers, and every state on the way.
TEST_F(XhrTest, TwoGetsOfOneUrlShareOneDownload) {
    js("var a = request('GET', 'data.txt', 'a'); a.send(); var b = request('GET', 'data.txt', 'b'); b.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('a load') >= 0 && lines.join().indexOf('b load') >= 0"));
    EXPECT_EQ(gets, 1);
    // Each reads the copy on its own: the two ends come in either order.
    EXPECT_EQ(js("linesOf('a')"), "a rs1 0;a rs2 200;a rs3 200;a progress 5/5;a rs4 200;a load hello");
    EXPECT_EQ(js("linesOf('b')"), "b rs1 0;b rs2 200;b rs3 200;b progress 5/5;b rs4 200;b load hello");
    EXPECT_EQ(js("b.status + ' ' + b.getResponseHeader('X-Beta') + ' ' + (b.getAllResponseHeaders() === a.getAllResponseHeaders())"),
              "200 two true");
}

// A request that joins after the header arrived hears it before its end.
TEST_F(XhrTest, ARequestJoiningAfterTheHeaderStillHearsIt) {
    js("var first = request('GET', 'held.txt', 'a'); first.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('a rs2') >= 0")) << js("lines.join(';')");
    js("var late = request('GET', 'held.txt', 'b'); late.send();");
    released = true;
    ASSERT_TRUE(framesUntil("lines.join().indexOf('a load') >= 0 && lines.join().indexOf('b load') >= 0"));
    EXPECT_EQ(gets, 1);
    EXPECT_EQ(js("linesOf('a')"), "a rs1 0;a rs2 200;a rs3 200;a progress 4/0;a rs4 200;a load held");
    EXPECT_EQ(js("linesOf('b')"), "b rs1 0;b rs2 200;b rs3 200;b progress 4/0;b rs4 200;b load held");
    EXPECT_EQ(js("late.status + ' ' + late.getResponseHeader('X-Held')"), "200 yes");
}

TEST_F(XhrTest, APutAndAGetOfOneUrlAreTwoRequests) {
    // Either order: neither joins the other, and each gets its own answer.
    struct Case {
        const char* url;
        const char* order;
    };
    for (const Case& c : {Case{"d1.txt", "p.send('x'); g.send();"}, Case{"d2.txt", "g.send(); p.send('x');"}}) {
        const std::string order = c.order;
        gets = 0;
        puts = 0;
        js(std::string("var p = request('PUT', '") + c.url + "', 'put'); var g = request('GET', '" + c.url +
           "', 'get');" + order);
        ASSERT_TRUE(framesUntil("lines.join().indexOf('put load') >= 0 && lines.join().indexOf('get load') >= 0"))
            << order << ": " << js("lines.join(';')");
        const std::string seen = js("take()");
        EXPECT_NE(seen.find("put load stored x"), std::string::npos) << seen;
        EXPECT_NE(seen.find("get load hello"), std::string::npos) << seen;
        EXPECT_EQ(gets, 1) << order;
        EXPECT_EQ(puts, 1) << order;
    }
}

// Only a GET's download is kept as a copy to read: a HEAD, or another method (DELETE), loads with
// the answer's own body, not an error.
TEST_F(XhrTest, HeadAndOtherMethodsLoadWithTheAnswersBody) {
    js("request('HEAD', 'data.txt', 'head').send(); request('DELETE', 'data.txt', 'delete').send();");
    ASSERT_TRUE(framesUntil("/head (load|error)/.test(lines.join()) && /delete (load|error)/.test(lines.join())"))
        << js("lines.join(';')");
    EXPECT_NE(js("linesOf('head')").find("head load "), std::string::npos) << js("linesOf('head')");
    EXPECT_NE(js("linesOf('delete')").find("delete load DELETE []"), std::string::npos) << js("linesOf('delete')");
}

// As in a browser, the server sees the method the page opened with, and the body of every method
// but GET and HEAD; the standard names go out in upper case whatever case the page used.
TEST_F(XhrTest, TheServerSeesThePagesMethodAndBody) {
    struct Case {
        const char* method;
        const char* send;
        const char* answer;
    };
    const Case cases[] = {{"DELETE", "'d'", "DELETE [d]"}, {"delete", "'d'", "DELETE [d]"},
                          {"PATCH", "'d'", "PATCH [d]"},   {"OPTIONS", "", "OPTIONS []"},
                          {"Options", "", "OPTIONS []"}};
    for (const Case& c : cases) {
        js(std::string("request('") + c.method + "', 'echo', 'm').send(" + c.send + ");");
        ASSERT_TRUE(framesUntil("/m (load|error)/.test(lines.join())")) << c.method;
        const std::string seen = js("take()");
        EXPECT_NE(seen.find(std::string("m load ") + c.answer), std::string::npos) << c.method << ": " << seen;
    }
    EXPECT_EQ(echoes, 5);
}

// A method that is no token is refused by open with a SyntaxError, one a browser never sends with a
// SecurityError; either way nothing is sent and the request stays unopened.
TEST_F(XhrTest, OpenRefusesAMethodThatIsNoTokenOrIsForbidden) {
    struct Case {
        const char* method;
        const char* error;
    };
    const Case cases[] = {{"GET /x HTTP/1.1\\r\\nX-Injected: 1", "SyntaxError"},
                          {"", "SyntaxError"},
                          {"DEL ETE", "SyntaxError"},
                          {"G(ET)", "SyntaxError"},
                          {"connect", "SecurityError"},
                          {"TRACE", "SecurityError"}};
    for (const Case& c : cases) {
        EXPECT_EQ(js(std::string("var x = new XMLHttpRequest();"
                                 "try { x.open('") + c.method + "', 'echo'); 'opened'; }"
                                 "catch (e) { e.name + ' ' + (e instanceof DOMException) + ' ' + x.readyState; }"),
                  std::string(c.error) + " true 0")
            << c.method;
    }
    EXPECT_EQ(echoes, 0);
}

// An address whose host must be an IPv4 address (it ends in a number) and is none fails to parse, as
// a browser's: open throws SyntaxError, nothing is sent and the request stays as it was. The other
// spellings of an address, and names that end in something else, open.
TEST_F(XhrTest, OpenRefusesAnAddressWhoseHostIsNoIPv4Address) {
    const std::string port = std::to_string(http.port());
    struct Case {
        const char* host;
        const char* answer;
    };
    const Case cases[] = {
        {"127.0.0.256", "SyntaxError true 0"}, {"127.0.0.256.", "SyntaxError true 0"},
        {"256.0.0.1", "SyntaxError true 0"},   {"4294967296", "SyntaxError true 0"},
        {"0x100000000", "SyntaxError true 0"}, {"1.2.3.4.5", "SyntaxError true 0"},
        {"1.2.3.09", "SyntaxError true 0"},    {"foo.09", "SyntaxError true 0"},
        {"foo.0x", "SyntaxError true 0"},      {"127.0.0.0x100", "SyntaxError true 0"},
        {"127.0.0.1", "opened 1"},             {"127.0.0.1.", "opened 1"},
        {"127.1", "opened 1"},                 {"0x7f.1", "opened 1"},
        {"2130706433", "opened 1"},            {"0177.0.0.1", "opened 1"},
        {"1.2.3.4.5x", "opened 1"},            {"foo.0x1g", "opened 1"},
        {"127.0.0.1..", "opened 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(js(std::string("var x = new XMLHttpRequest();"
                                 "try { x.open('GET', 'http://") + c.host + ":" + port + "/echo'); 'opened ' + x.readyState; }"
                                 "catch (e) { e.name + ' ' + (e instanceof DOMException) + ' ' + x.readyState; }"),
                  c.answer)
            << c.host;
    }
    EXPECT_EQ(js("var y = new XMLHttpRequest(); y.open('GET', 'echo');"
                 "try { y.open('GET', '//127.0.0.256:" + port + "/echo'); } catch (e) { y.$thrown = e.name; }"
                 "y.$thrown + ' ' + y.readyState"),
              "SyntaxError 1");
    EXPECT_EQ(echoes, 0);
}

TEST_F(XhrTest, BlobBodyGivesItsTypeUnlessAContentTypeWasSet) {
    struct Case {
        const char* header;
        const char* answer;
    };
    for (const Case& c : {Case{"", "application/json|{\"a\":1}"}, Case{"content-TYPE", "text/plain|{\"a\":1}"}}) {
        js(std::string("var x = request('POST', 'type', 'p');") +
           (*c.header ? std::string("x.setRequestHeader('") + c.header + "', 'text/plain');" : std::string()) +
           "x.send(new Blob(['{\"a\":1}'], {type: 'application/json'}));");
        ASSERT_TRUE(framesUntil("lines.join().indexOf('p load') >= 0")) << c.header;
        const std::string seen = js("take()");
        EXPECT_NE(seen.find(std::string("p load ") + c.answer), std::string::npos) << c.header << ": " << seen;
    }
}

TEST_F(XhrTest, ArrayBufferAndBlobResponses) {
    js("var b = request('GET', 'bytes.bin', 'bin'); b.responseType = 'arraybuffer'; b.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('bin load') >= 0"));
    EXPECT_NE(js("take()").find("bin load AB[1,2,255]"), std::string::npos);
    // A blob response stands for its URL.
    js("var o = request('GET', 'data.txt', 'blob'); o.responseType = 'blob'; o.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('blob load') >= 0"));
    EXPECT_NE(js("take()").find("blob load data.txt"), std::string::npos);
}

TEST_F(XhrTest, ResponseHeadersAsReceived) {
    js("var h = request('GET', 'data.txt', 'h'); h.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('h load') >= 0"));
    js("take();");
    // As in a browser, an absent header is null.
    EXPECT_EQ(js("h.getResponseHeader('X-Alpha') + ',' + h.getResponseHeader('X-Beta') + ',' + "
                 "h.getResponseHeader('X-None') + ' ' + typeof h.getResponseHeader('X-None')"),
              "1,two,null object");
    // As in a browser, a name is found in any letter case.
    EXPECT_EQ(js("h.getResponseHeader('x-alpha') + ',' + h.getResponseHeader('X-BETA')"), "1,two");
    // As in a browser: names in lower case, sorted, each "name: value".
    const std::string all = js("h.getAllResponseHeaders()");
    const size_t alpha = all.find("x-alpha: 1\r\nx-beta: two\r\n");
    ASSERT_NE(alpha, std::string::npos) << all;
    EXPECT_NE(all.find("content-type: text/plain\r\n"), std::string::npos) << all;
    EXPECT_LT(all.find("content-type"), alpha) << all;
    EXPECT_TRUE(all.ends_with("\r\n"));
    // Request headers of one name are joined.
    js("var j = new XMLHttpRequest(); j.open('POST', 'type', true); j.setRequestHeader('Content-Type', 'a');"
       "j.setRequestHeader('Content-Type', 'b'); j.onload = function () { log(j.responseText); }; j.send('z');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "a, b|z");
}

// As in a browser over HTTP/1.1: statusText is the reason phrase of the status line as the server
// wrote it (its bytes read as Latin-1), "" while no answer is there and for a line without one.
// A stored answer confirmed by a 304 reads the phrase it was stored with.
TEST_F(XhrTest, StatusTextIsTheServersReasonPhrase) {
    // /<n> answers with the status line of row n; a request naming the stored copy's tag, with 304.
    static const char* const kLines[] = {"200 OK", "404 Not Found", "200 Fine By Me", "201", "418 Caf\xe9",
                                         "200 Fine Thing\r\nETag: \"e5\"\r\nCache-Control: no-cache"};
    RawLoopbackServer raw([](int fd) {
        std::string head;
        char c = 0;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
        if (head.find("\"e5\"\r\n") != std::string::npos) {
            RawLoopbackServer::send(fd, "HTTP/1.1 304 Not Modified\r\nETag: \"e5\"\r\nConnection: close\r\n\r\n");
            return;
        }
        const size_t slash = head.find(' ') + 2;
        const size_t row = head.size() > slash ? static_cast<size_t>(head[slash] - '0') : 0;
        const char* line = row < std::size(kLines) ? kLines[row] : "500 Bad Row";
        RawLoopbackServer::send(fd, std::string("HTTP/1.1 ") + line + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    const std::pair<const char*, const char*> cases[] = {
        {"0", "200 \"OK\""},
        {"1", "404 \"Not Found\""},
        {"2", "200 \"Fine By Me\""},
        {"3", "201 \"\""},
        {"4", "418 \"Caf\u00e9\""},
        {"5", "200 \"Fine Thing\""},
        {"5", "200 \"Fine Thing\""},  // asked again: the stored copy, confirmed
    };
    for (const auto& [row, expected] : cases) {
        js("var s = new XMLHttpRequest(); s.open('GET', '" + raw.url(std::string("/") + row) + "');"
           "log('opened ' + JSON.stringify(s.statusText));"
           "s.onload = function () { log(s.status + ' ' + JSON.stringify(s.statusText)); }; s.send();");
        ASSERT_TRUE(framesUntil("lines.length >= 2")) << row;
        EXPECT_EQ(js("take()"), std::string("opened \"\";") + expected) << row;
    }
    // A network error has none.
    js("var e = request('GET', 'cut.txt', 'e'); e.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('e error') >= 0"));
    EXPECT_EQ(js("e.status + ' ' + JSON.stringify(e.statusText)"), "0 \"\"");
}

// As in a browser: a body cut short is a network error, with status 0 and no headers to read,
// and a cookie the server sets is never shown to the page.
TEST_F(XhrTest, ACutBodyEndsWithStatusZeroAndCookiesStayHidden) {
    js("var c = request('GET', 'cut.txt', 'c'); c.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('c error') >= 0"));
    EXPECT_EQ(js("c.status + ' ' + c.readyState + ' ' + c.getResponseHeader('Set-Cookie')"), "0 4 null");
    js("var h = request('GET', 'cookie.txt', 'h'); h.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('h load') >= 0"));
    EXPECT_EQ(js("h.getResponseHeader('Set-Cookie') + ' ' + /set-cookie/i.test(h.getAllResponseHeaders())"),
              "null false");
}

TEST_F(XhrTest, FailuresAndTimeoutsReachEveryWaitingRequest) {
    js("var xhr404 = request('GET', 'missing.txt', 'm'); xhr404.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('m load') >= 0"));
    // As in a browser, an error answer is a response: its status and its body.
    EXPECT_EQ(js("take()"), "m rs1 0;m rs2 404;m rs3 404;m progress 2/2;m rs4 404;m load no");
    EXPECT_EQ(js("xhr404.readyState"), "4");
    EXPECT_TRUE(loggedContaining("Downloading missing.txt FAILED. errorCode: 404"));

    // A refused connection fails with code 0.
    js("request('GET', 'http://127.0.0.1:1/none.txt', 'r').send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('r error') >= 0"));
    EXPECT_NE(js("take()").find("r rs4 0;r error 0 0"), std::string::npos);
    // A synchronous one throws a NetworkError from send(), with no event, as in a browser.
    EXPECT_EQ(js("var rs = request('GET', 'http://127.0.0.1:1/none.txt', 'rs', false);"
                 "try { rs.send(); 'no throw' } catch (e) { e.name + ' ' + e.code + ' ' + (e instanceof DOMException) }"),
              "NetworkError 19 true");
    EXPECT_EQ(js("take() + ' ' + rs.readyState + ' ' + rs.status"), "rs rs1 0 4 0");

    // Requests with one time limit share a download and time out together, as each would alone.
    gets = 0;
    js("var t1 = request('GET', 'slow.txt', 't1'); t1.timeout = 200; t1.send();"
       "var t2 = request('GET', 'slow.txt', 't2'); t2.timeout = 200; t2.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('t2 timeout') >= 0"));
    EXPECT_EQ(js("take()"), "t1 rs1 0;t2 rs1 0;t1 rs4 0;t1 timeout 4;t2 rs4 0;t2 timeout 4");
    EXPECT_EQ(gets, 1);
    // A request without that limit does not share the download that has it: it waits for its answer.
    js("var t3 = request('GET', 'slow.txt?3', 't3'); t3.timeout = 200; t3.send(); request('GET', 'slow.txt?3', 't4').send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('t4 load') >= 0")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "t3 rs1 0;t4 rs1 0;t3 rs4 0;t3 timeout 4;t4 rs2 200;t4 rs3 200;t4 progress 4/4;t4 rs4 200;t4 load late");
    EXPECT_EQ(gets, 3);
}

// A URL whose copy must be checked with the server each time, later answered 404: the error
// answer with its status and body, while the good copy stays in the cache.
TEST_F(XhrTest, AnErrorAnswerForACachedUrlGivesTheErrorNotTheCachedBody) {
    struct Case {
        const char* name;
        const char* open;
    };
    for (const Case& c : {Case{"async", "true"}, Case{"sync", "false"}}) {
        SCOPED_TRACE(c.name);
        goneAnswers404 = false;
        js(std::string("var k = watch(new XMLHttpRequest(), 'k'); k.open('GET', 'gone.txt', ") + c.open + "); k.send();");
        ASSERT_TRUE(framesUntil("lines.join().indexOf('k load') >= 0"));
        EXPECT_NE(js("take()").find("k load kept"), std::string::npos);
        goneAnswers404 = true;
        const int before = gets;
        js(std::string("var g = watch(new XMLHttpRequest(), 'g'); g.open('GET', 'gone.txt', ") + c.open + "); g.send();");
        ASSERT_TRUE(framesUntil("lines.join().indexOf('g load') >= 0"));
        EXPECT_EQ(gets, before + 1);
        const std::string seen = js("take()");
        EXPECT_NE(seen.find("g load gone"), std::string::npos) << seen;
        if (std::string(c.name) == "async") {
            EXPECT_EQ(js("g.status"), "404");
        }
        // The good copy stays for later readers.
        EXPECT_EQ(js("var copy; larch_native.readResource('gone.txt', { onSuccess: function (t) { copy = t; } }, 0, false); copy"),
                  "kept");
    }
}

// A page polling a GET whose answer carries no freshness reaches the server each time, as in a
// browser: the engine's memo of downloaded URLs is for its own loads, not a page's data requests.
TEST_F(XhrTest, APolledGetReachesTheServerEachTime) {
    js("var polled = 0; function poll() { var x = new XMLHttpRequest(); x.open('GET', 'count/poll');"
       "  x.onload = function () { log(x.responseText); if (++polled < 3) setTimeout(poll, 400); }; x.send(); }"
       "poll();");
    ASSERT_TRUE(framesUntil("lines.length >= 3")) << js("lines.join(';')");
    EXPECT_EQ(js("take()"), "n=1;n=2;n=3");
    js("var s = new XMLHttpRequest(); s.open('GET', 'count/poll', false); s.send(); log(s.responseText);");
    EXPECT_EQ(js("take()"), "n=4");
    js("larch_native.httpRequest('count/poll', 'GET', '', '', false, { onSuccess: function (u, body) { log(body); } }, 0);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "n=5");
    EXPECT_EQ(polls, 5);
}

// As in a browser, a GET asked again is checked with the server (its ETag comes back, a 304
// answers), and the request shows the stored answer's headers and body.
TEST_F(XhrTest, AnAnswerConfirmedBy304ShowsTheStoredHeaders) {
    for (const char* name : {"first", "again"}) {
        js(std::string("var t = request('GET', 'tagged.txt', '") + name + "'); t.send();");
        ASSERT_TRUE(framesUntil(std::string("lines.join().indexOf('") + name + " load') >= 0"));
        js("take();");
        // The cache's own bookkeeping is no header of the answer's.
        EXPECT_EQ(js("t.status + ' ' + t.responseText + ' ' + t.getResponseHeader('X-Custom') + ' ' + t.getResponseHeader('ETag')"
                     " + ' ' + /larch-/i.test(t.getAllResponseHeaders()) + ' ' + t.getResponseHeader('Larch-Save-Time')"
                     " + ' ' + t.statusText"),
                  "200 tagged stored \"v1\" false null OK")
            << name;
    }
    EXPECT_EQ(gets, 2);
}

// As in a browser, a 304 that confirms no copy of the engine's (none was kept, or the page asked
// with its own validator) is the answer itself: status 304, an empty body, a load; and nothing of
// it is kept as a copy that a later request would be given.
TEST_F(XhrTest, A304ThatConfirmsNoCopyIsTheAnswer) {
    const std::pair<const char*, const char*> cases[] = {
        {"var n = request('GET', 'nm.txt', 'n'); n.send();", "async plain"},
        {"var n = request('GET', 'nm.txt', 'n'); n.setRequestHeader('If-None-Match', '\"n1\"'); n.send();", "own validator"},
        {"var n = request('GET', 'nmbody.txt', 'n'); n.send();", "with a body"},
        {"var n = request('GET', 'nm.txt', 'n', false); try { n.send(); } catch (x) { log('n threw'); }", "sync"},
    };
    for (const auto& [send, label] : cases) {
        js(send);
        // A failed synchronous send throws: "n threw" ends the wait without a long time-out.
        ASSERT_TRUE(framesUntil("lines.join().indexOf('n rs4') >= 0 || lines.join().indexOf('n threw') >= 0")) << label;
        EXPECT_EQ(js("take(); n.status + ' [' + n.responseText + '] ' + n.getResponseHeader('ETag')"), "304 [] \"n1\"")
            << label;
    }
    // Its events are a load's, with the status from the header on.
    js("var e = request('GET', 'nm.txt', 'e'); e.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('e rs4') >= 0"));
    const std::string events = js("linesOf('e')");
    EXPECT_TRUE(events.starts_with("e rs1 0;e rs2 304;")) << events;
    EXPECT_TRUE(events.ends_with("e rs4 304;e load ")) << events;
    EXPECT_EQ(gets, 5);
}

// As in a browser: responseType 'json' answers the parsed value, null when the text does not parse.
TEST_F(XhrTest, AJsonResponseIsParsed) {
    const std::pair<const char*, const char*> cases[] = {
        {"GET', 'j.json", "object {\"a\":[1,2],\"b\":\"x\"}"},
        {"GET', 'bad.json", "object null"},
        {"POST', 'type", "object null"},  // "text/plain;charset=UTF-8|{" is no JSON
    };
    for (const auto& [request, answer] : cases) {
        js(std::string("var j = new XMLHttpRequest(); j.open('") + request + "'); j.responseType = 'json';"
           "j.onload = function () { log(typeof j.response + ' ' + JSON.stringify(j.response)); }; j.send('{');");
        ASSERT_TRUE(framesUntil("lines.length >= 1")) << request;
        EXPECT_EQ(js("take()"), answer) << request;
    }
}

// As in a browser: a readystatechange handler that aborts or opens the request again once it is
// done leaves it there, with no load or loadend of the answer it threw away.
TEST_F(XhrTest, ARequestAbortedOrOpenedAgainWhenDoneTellsNoLoad) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.abort()", "after 0 0"},
        {"a.open('GET', 'data.txt')", "after 1 0"},
    };
    for (const auto& [call, after] : cases) {
        js(std::string("var a = new XMLHttpRequest(); a.open('GET', 'data.txt');"
                       "a.onreadystatechange = function () {"
                       "  if (a.readyState !== 4) return;"
                       "  log('done'); ") + call + "; log('after ' + a.readyState + ' ' + a.status);"
                       "  var b = new XMLHttpRequest(); b.open('GET', 'data.txt'); b.onloadend = function () { log('next'); }; b.send();"
                       "};"
                       "a.onload = function () { log('load'); }; a.onloadend = function () { log('loadend'); }; a.send();");
        ASSERT_TRUE(framesUntil("lines.indexOf('next') >= 0")) << call;
        EXPECT_EQ(js("take()"), std::string("done;") + after + ";next") << call;
    }
}

// As a browser sends them: a view of a buffer goes as the bytes it views, whatever kind of view.
TEST_F(XhrTest, AViewBodyGoesAsTheBytesItViews) {
    const std::pair<const char*, const char*> cases[] = {
        {"new DataView(new Uint8Array([5, 6, 7, 8]).buffer, 1, 2)", "2:6,7"},
        {"new Uint8Array([5, 6, 7, 8]).subarray(1, 3)", "2:6,7"},
        {"new Uint16Array([0x0605, 0x0807]).buffer", "4:5,6,7,8"},
        // A text goes whole, past a NUL too, as UTF-8 (the answer reads back as text).
        {"'ab\\u0000c\\u00e9'", "5:97,98,0,99,233"},
        {"'\\u0000'", "1:0"},
        // A lone surrogate goes as U+FFFD, never as ill-formed UTF-8; a pair as its one character.
        {"'a\\uD800b'", "3:97,65533,98"},
        {"'\\uDC00'", "1:65533"},
        {"'\\uD83D\\uDE00\\uD83D'", "3:55357,56832,65533"},
    };
    for (const auto& [body, sent] : cases) {
        js(std::string("var v = new XMLHttpRequest(); v.open('POST', 'type'); v.onload = function () {"
                       "  var t = v.responseText.slice(v.responseText.indexOf('|') + 1);"
                       "  log(t.length + ':' + Array.prototype.map.call(t, function (c) { return c.charCodeAt(0); }).join(','));"
                       "}; v.send(") + body + ");");
        ASSERT_TRUE(framesUntil("lines.length >= 1")) << body;
        EXPECT_EQ(js("take()"), sent) << body;
    }
}

// As a browser follows them: a POST answered 301, 302 or 303 goes on as a GET without its body,
// 307 and 308 keep the method and the body; a PUT keeps them after a 302, not after a 303. The
// request's responseURL is the address the answer came from.
TEST_F(XhrTest, RedirectedRequestsGoOnAsABrowserSendsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"POST', 'to301", "GET [] "},
        {"POST', 'to302", "GET [] "},
        {"POST', 'to303", "GET [] "},
        {"POST', 'to307", "POST [abc] text/plain;charset=UTF-8"},
        {"POST', 'to308", "POST [abc] text/plain;charset=UTF-8"},
        {"PUT', 'to302", "PUT [abc] text/plain;charset=UTF-8"},
        {"PUT', 'to303", "GET [] "},
    };
    for (const auto& [request, answer] : cases) {
        for (const char* async : {"true", "false"}) {
            js(std::string("var r = new XMLHttpRequest(); r.open('") + request + "', " + async + ");"
               "r.onload = function () { log(r.status + ' ' + r.responseText.split(' Host=')[0]); }; r.send('abc');");
            ASSERT_TRUE(framesUntil("lines.length >= 1")) << request;
            EXPECT_EQ(js("take()"), std::string("200 ") + answer) << request << " " << async;
            EXPECT_EQ(js("r.responseURL"), http.url("/game/seen")) << request;
        }
    }
    EXPECT_EQ(js("var u = new XMLHttpRequest(); u.open('GET', 'data.txt', false); var before = u.responseURL; u.send();"
                 "JSON.stringify(before) + ' ' + u.responseURL"),
              "\"\" " + http.url("/game/data.txt"));
}

// As in a browser: "loadend" ends every request, after load, error or timeout; overrideMimeType
// with the x-user-defined charset reads the bytes one character each; a text body the page gave no
// type goes as text/plain;charset=UTF-8.
TEST_F(XhrTest, LoadendOverrideMimeTypeAndTheTypeOfABody) {
    js("['data.txt', 'http://127.0.0.1:1/none.txt'].forEach(function (url, i) {"
       "  var x = request('GET', url, 'e' + i); x.addEventListener('loadend', function (e) { log('e' + i + ' loadend'); }); x.send(); });");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('e0 loadend') >= 0 && lines.join().indexOf('e1 loadend') >= 0"));
    EXPECT_TRUE(js("linesOf('e0')").ends_with("e0 load hello;e0 loadend")) << js("linesOf('e0')");
    EXPECT_TRUE(js("linesOf('e1')").ends_with("e1 error 0 0;e1 loadend")) << js("linesOf('e1')");
    js("take(); var t = request('GET', 'drip.txt?loadend', 't'); t.timeout = 300;"
       "t.onloadend = function () { log('t loadend'); }; t.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('t loadend') >= 0"));
    EXPECT_TRUE(js("take()").ends_with("t timeout 4;t loadend"));

    for (const char* async : {"true", "false"}) {
        js(std::string("var b = new XMLHttpRequest(); b.open('GET', 'bytes.bin', ") + async + ");"
           "b.overrideMimeType('text/plain; charset=x-user-defined');"
           "b.onload = function () { var t = b.responseText, codes = [];"
           "  for (var i = 0; i < t.length; ++i) codes.push(t.charCodeAt(i) & 0xff); log(codes.join(',')); }; b.send();");
        ASSERT_TRUE(framesUntil("lines.length >= 1")) << async;
        EXPECT_EQ(js("take()"), "1,2,255") << async;
    }
    EXPECT_EQ(js("(function () { try { b.overrideMimeType('text/plain'); return 'no throw'; } catch (e) { return e.name; } })()"),
              "InvalidStateError");

    const std::pair<const char*, std::string> bodies[] = {
        {"x.send('hello');", "text/plain;charset=UTF-8|hello"},
        {"x.setRequestHeader('Content-Type', 'application/json'); x.send('{}');", "application/json|{}"},
        // Bytes go with no type, as a browser sends them, unless the page names one.
        {"x.send(new Uint8Array([104, 105]));", "|hi"},
        {"x.send(new Uint8Array([0, 104, 105, 0]).subarray(1, 3));", "|hi"},
        {"x.send(new Uint8Array([104, 105]).buffer);", "|hi"},
        {"x.send(new DataView(new Uint8Array([0, 104, 105]).buffer, 1, 2));", "|hi"},
        {"x.send();", "|"},
        {"x.send(null);", "|"},
        {"x.send(new Blob(['hi'], {type: 'application/x-test'}));", "application/x-test|hi"},
        {"x.send(new Blob(['hi']));", "|hi"},
        {"x.send(new Blob(['h\\u0000i', 5]));", std::string("|h\0i5", 5)},
        {"x.setRequestHeader('content-type', 'image/png'); x.send(new Uint8Array([104, 105]));", "image/png|hi"},
    };
    for (const auto& [send, answer] : bodies) {
        js(std::string("var x = new XMLHttpRequest(); x.open('POST', 'type', false);") + send);
        EXPECT_EQ(js("x.responseText"), answer) << send;
    }
}

// The headers a browser sets itself are not taken from a page: setRequestHeader drops them, as a
// browser does, so the server reads the body it was sent and the real host.
TEST_F(XhrTest, HeadersAPageMustNotSetAreDropped) {
    const std::string host = "Host=127.0.0.1:" + std::to_string(http.port());
    js("var f = new XMLHttpRequest(); f.open('POST', 'seen', false);"
       "var names = {'Host': 'evil.example', 'Content-Length': '1', 'Transfer-Encoding': 'chunked', 'Connection': 'close',"
       "  'Keep-Alive': '5', 'Upgrade': 'h2c', 'Cookie': 'a=1', 'Referer': 'http://x/', 'Origin': 'http://x',"
       "  'sec-foo': '1', 'Proxy-Foo': '1', 'X-HTTP-Method-Override': 'TRACE', 'X-Ok': 'yes'};"
       "for (var n in names) f.setRequestHeader(n, names[n]); f.send('abcdef');");
    EXPECT_EQ(js("f.responseText"), "POST [abcdef] text/plain;charset=UTF-8 " + host + " X-Ok=yes");
    // An override naming a method a browser may send is the page's to set.
    js("var o = new XMLHttpRequest(); o.open('POST', 'seen', false); o.setRequestHeader('X-HTTP-Method-Override', 'PUT'); o.send('');");
    EXPECT_EQ(js("o.responseText"), "POST [] text/plain;charset=UTF-8 " + host + " X-HTTP-Method-Override=PUT");
    // larch_native.httpRequest: the connection's own headers are the session's.
    js("larch_native.httpRequest('seen', 'POST', JSON.stringify(names), 'abcdef', false,"
       "  { onSuccess: function (u, body) { log(body); } }, 0);");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    const std::string native = js("take()");
    EXPECT_TRUE(native.starts_with("POST [abcdef] ")) << native;
    EXPECT_NE(native.find(" " + host + " "), std::string::npos) << native;
    for (const char* dropped : {"Connection=", "Keep-Alive=", "Upgrade=", "Proxy-Foo="}) {
        EXPECT_EQ(native.find(dropped), std::string::npos) << dropped << " in " << native;
    }
}

// As a browser's: a header without both arguments, or with text past U+00FF, is a TypeError
// whenever it is set; one set outside open()..send(), or whose name is no token or whose value
// holds a line break or NUL, throws and is not sent; blanks at the value's ends are dropped.
TEST_F(XhrTest, SetRequestHeaderRefusesWhatABrowserRefuses) {
    const std::pair<const char*, const char*> cases[] = {
        {"h = new XMLHttpRequest(); h.setRequestHeader('X-A');", "TypeError?"},
        {"h.setRequestHeader('X-A', '\u0100');", "TypeError?"},
        {"h.setRequestHeader('X-A', '1');", "InvalidStateError"},
        {"h.open('GET', 'seen', true); h.setRequestHeader('X-A');", "TypeError?"},
        {"h.setRequestHeader();", "TypeError?"},
        {"h.setRequestHeader('X-A', '\u0100');", "TypeError?"},
        {"h.setRequestHeader('X\u0100', '1');", "TypeError?"},
        {"h.setRequestHeader('X-Latin', '\u00ff');", "no throw"},
        {"h = new XMLHttpRequest();", "no throw"},
        {"h.open('POST', 'seen', true); h.send('a'); h.setRequestHeader('X-A', '1');", "InvalidStateError"},
        {"h.open('POST', 'seen', false); h.setRequestHeader('X-A', '1\\r\\nX-Injected: 2');", "SyntaxError"},
        {"h.setRequestHeader('X-B: evil', '1');", "SyntaxError"},
        {"h.setRequestHeader('X-C\\nX-Injected', '1');", "SyntaxError"},
        {"h.setRequestHeader('', '1');", "SyntaxError"},
        {"h.setRequestHeader('X-D', 'a\\u0000b');", "SyntaxError"},
        {"h.setRequestHeader('X-Ok', ' \\tyes\\r\\n');", "no throw"},
    };
    for (const auto& [steps, expected] : cases) {
        EXPECT_EQ(js(std::string("(function () { try { ") + steps +
                     " return 'no throw'; } catch (e) { return e.name + (e instanceof DOMException ? '' : '?'); } })()"),
                  expected)
            << steps;
    }
    js("h.send('b');");
    EXPECT_EQ(js("h.responseText"),
              "POST [b] text/plain;charset=UTF-8 Host=127.0.0.1:" + std::to_string(http.port()) + " X-Ok=yes");
}

// As in a browser: abort() ends a request in flight with abort and loadend and no later event,
// at once after send() or once the header is in; a finished request goes back to UNSENT quietly.
TEST_F(XhrTest, AbortEndsARequestInFlightAndNoLoadFollows) {
    js("function aborting(name, url) {"
       "  var x = request('GET', url, name);"
       "  ['loadstart', 'abort', 'loadend'].forEach(function (type) {"
       "    x.addEventListener(type, function () { log(name + ' ' + type + ' ' + x.readyState + ' ' + x.status); });"
       "  });"
       "  return x;"
       "}"
       "var now = aborting('now', 'data.txt'); now.send(); now.abort();"
       "log('now after ' + now.readyState + ' ' + now.status + ' [' + now.responseText + ']');");
    EXPECT_EQ(js("take()"), "now rs1 0;now loadstart 1 0;now rs4 0;now abort 4 0;now loadend 4 0;now after 0 0 []");
    // Aborted once its header is in, while the server holds the rest of the body.
    js("var held = aborting('held', 'held.txt');"
       "held.onreadystatechange = function () {"
       "  log('held rs' + held.readyState + ' ' + held.status);"
       "  if (held.readyState === 2) { held.abort(); log('held after ' + held.readyState + ' ' + held.status); }"
       "};"
       "held.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('held after') >= 0"));
    EXPECT_EQ(js("take()"), "held rs1 0;held loadstart 1 0;held rs2 200;held rs4 0;held abort 4 0;"
                            "held loadend 4 0;held after 0 0");
    released = true;
    // Requests sent after it end as usual, and neither aborted request ever loads.
    js("request('GET', 'held.txt?again', 'again').send(); request('GET', 'd1.txt', 'later').send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('again load held') >= 0 && lines.join().indexOf('later load hello') >= 0"));
    const std::string after = js("take()");
    EXPECT_EQ(after.find("now "), std::string::npos) << after;
    EXPECT_EQ(after.find("held "), std::string::npos) << after;
    // A finished request goes back to UNSENT without events.
    js("var done = aborting('done', 'data.txt'); done.send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('done load hello') >= 0"));
    js("take();");
    js("done.abort(); log('done after ' + done.readyState + ' ' + done.status + ' [' + done.responseText + ']');");
    EXPECT_EQ(js("take()"), "done after 0 0 []");
}

// As in a browser, abort() from a progress handler ends the request there: abort and loadend, no
// later event, UNSENT and no status, whether more bytes are due or the progress told the last.
TEST_F(XhrTest, AbortInsideAProgressHandlerEndsTheRequestThere) {
    js("function trace(x, name) {"
       "  ['readystatechange', 'progress', 'load', 'abort', 'error', 'loadend'].forEach(function (type) {"
       "    x.addEventListener(type, function (e) {"
       "      log(name + ' ' + type + (type === 'readystatechange' ? x.readyState : ' ' + e.loaded + '/' + e.total)); });"
       "  });"
       "}"
       "function abortInProgress(name, url) {"
       "  var x = new XMLHttpRequest(); trace(x, name); x.open('GET', url);"
       "  x.addEventListener('progress', function () {"
       "    x.abort(); log(name + ' after ' + x.readyState + ' ' + x.status + ' [' + x.responseText + ']'); });"
       "  x.send(); return x;"
       "}"
       "abortInProgress('mid', 'big.bin');");
    // Aborted at its first bytes while the server holds the rest, which then comes unheard.
    ASSERT_TRUE(framesUntil("lines.join().indexOf('mid after') >= 0"));
    released = true;
    js("request('GET', 'data.txt?after', 'next').send();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('next load') >= 0"));
    const std::string mid = js("lines.filter(function (l) { return l.indexOf('mid ') === 0; }).join(';')");
    EXPECT_TRUE(mid.ends_with("mid readystatechange4;mid abort 0/0;mid loadend 0/0;mid after 0 0 []")) << mid;
    EXPECT_EQ(mid.find("mid load "), std::string::npos) << mid;
    // A body of no announced length is told once, at its end, where the handler aborts it.
    js("take(); abortInProgress('last', 'held.txt');");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('last after') >= 0"));
    EXPECT_EQ(js("take()"), "last readystatechange1;last readystatechange2;last readystatechange3;last progress 4/0;"
                            "last readystatechange4;last abort 0/0;last loadend 0/0;last after 0 0 []");
}

// As in a browser, a request's body ends on its upload before the request itself ends: an abort
// from the upload's progress, a refused connection and a time limit reached after the body went
// out each tell the upload first, then the request, whose event carries no bytes.
TEST_F(XhrTest, TheUploadHearsHowARequestEndedBeforeTheRequest) {
    js("function traceBoth(x, name) {"
       "  ['loadstart', 'progress', 'load', 'abort', 'error', 'timeout', 'loadend'].forEach(function (type) {"
       "    function note(side) { return function (e) {"
       "      log(name + ' ' + side + type + ' ' + e.loaded + '/' + e.total + ' ' + e.lengthComputable); }; }"
       "    x.addEventListener(type, note(''));"
       "    x.upload.addEventListener(type, note('up.'));"
       "  });"
       "}"
       "var ab = new XMLHttpRequest(); ab.open('POST', 'seen'); traceBoth(ab, 'ab');"
       "ab.upload.addEventListener('progress', function () { ab.abort(); });"
       "ab.send('h\u00e9llo');");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('ab loadend') >= 0"));
    EXPECT_EQ(js("take()"), "ab loadstart 0/0 false;ab up.loadstart 0/6 true;ab up.progress 6/6 true;"
                            "ab up.abort 6/6 true;ab up.loadend 6/6 true;ab abort 0/0 false;ab loadend 0/0 false");
    EXPECT_EQ(js("ab.readyState + ' ' + ab.status"), "0 0");

    js("var refused = new XMLHttpRequest(); refused.open('POST', 'http://127.0.0.1:1/'); traceBoth(refused, 'rf');"
       "refused.send('abc');");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('rf loadend') >= 0"));
    EXPECT_EQ(js("take()"), "rf loadstart 0/0 false;rf up.loadstart 0/3 true;rf up.error 0/0 false;"
                            "rf up.loadend 0/0 false;rf error 0/0 false;rf loadend 0/0 false");

    js("var late = new XMLHttpRequest(); late.open('POST', 'slowpost'); late.timeout = 300; traceBoth(late, 'tl');"
       "late.send('abc');");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('tl loadend') >= 0"));
    EXPECT_EQ(js("take()"), "tl loadstart 0/0 false;tl up.loadstart 0/3 true;tl up.progress 3/3 true;"
                            "tl up.load 3/3 true;tl up.loadend 3/3 true;tl timeout 0/0 false;tl loadend 0/0 false");
    released = true;
}

// As in a browser, a request opened again from its load handler still ends the first with
// loadend, which tells no bytes of the new one.
TEST_F(XhrTest, ARequestOpenedAgainInsideLoadEndsTheFirstWithNoBytes) {
    js("var again = new XMLHttpRequest(); var round = 0; again.open('GET', 'data.txt');"
       "again.onload = function (e) {"
       "  log('load ' + e.loaded);"
       "  if (round++ === 0) { again.open('GET', 'd1.txt'); log('opened ' + again.readyState); again.send(); } };"
       "again.onloadend = function (e) { log('loadend ' + e.loaded + '/' + e.total); };"
       "again.send();");
    ASSERT_TRUE(framesUntil("lines.length >= 5"));
    EXPECT_EQ(js("take()"), "load 5;opened 1;loadend 0/0;load 5;loadend 5/5");
}

// As in a browser, a synchronous request run on the same object inside the readyState-4 handler of
// an asynchronous one leaves the first's load and loadend telling the second answer's bytes.
TEST_F(XhrTest, ASynchronousRequestInsideTheEndOfAnotherLeavesItsOwnNumbers) {
    js("var outer = new XMLHttpRequest(); var ends = 0; outer.open('GET', 'data.txt');"
       "outer.onreadystatechange = function () {"
       "  if (outer.readyState !== 4 || ends++ !== 0) return;"
       "  outer.open('GET', 'echo?q=inner-answer', false); outer.send(); log('sync done'); };"
       "outer.onload = function (e) { log('load ' + e.loaded + '/' + e.total + ' ' + outer.responseText); };"
       "outer.onloadend = function (e) { log('loadend ' + e.loaded + '/' + e.total); };"
       "outer.send();");
    ASSERT_TRUE(framesUntil("lines.length >= 5"));
    EXPECT_EQ(js("take()"),
              "load 14/14 [inner-answer];loadend 14/14;sync done;load 14/14 [inner-answer];loadend 14/14");
}

// As in a browser, open() forgets the previous answer: its text, its object and its headers; the
// response then reads "" as text and null as any other type, by the type set when it is read.
TEST_F(XhrTest, OpeningAgainForgetsThePreviousAnswer) {
    struct Case {
        const char* type;
        // The type set after opening again.
        const char* then;
        const char* lines;
    };
    const Case cases[] = {
        {"", "", "before true;after \"\" \"\" \"\" 0"},
        {"text", "text", "before true;after \"\" \"\" \"\" 0"},
        {"json", "json", "before false;after - null \"\" 0"},
        {"arraybuffer", "arraybuffer", "before true;after - null \"\" 0"},
        {"json", "", "before false;after \"\" \"\" \"\" 0"},
        {"", "json", "before true;after - null \"\" 0"},
    };
    for (const Case& c : cases) {
        js(std::string("var o = new XMLHttpRequest(); o.responseType = '") + c.type + "'; o.open('GET', 'data.txt');"
           "o.onload = function () { log('before ' + (o.response !== null));"
           "  o.open('GET', 'data.txt'); o.responseType = '" + c.then + "';"
           "  log('after ' + (o.responseType === '' || o.responseType === 'text'"
           "  ? JSON.stringify(o.responseText) : '-') + ' ' + JSON.stringify(o.response) + ' '"
           "  + JSON.stringify(o.getAllResponseHeaders()) + ' ' + o.status); }; o.send();");
        ASSERT_TRUE(framesUntil("lines.length >= 2")) << c.type << "->" << c.then;
        EXPECT_EQ(js("take()"), c.lines) << c.type << "->" << c.then;
    }
    // Never opened it reads null; opened and never sent, it follows the type set afterwards.
    EXPECT_EQ(js("var f = new XMLHttpRequest(); var seen = [JSON.stringify(f.response)];"
                 "f.open('GET', 'data.txt'); seen.push(JSON.stringify(f.response));"
                 "f.responseType = 'json'; seen.push(JSON.stringify(f.response)); seen.join(' ')"),
              "null \"\" null");
}

// As in a browser, a synchronous request aborted by its own readyState-4 handler makes send() throw.
TEST_F(XhrTest, ASynchronousRequestAbortedAtItsEndThrowsFromSend) {
    EXPECT_EQ(js("var s = new XMLHttpRequest(); s.open('GET', 'data.txt', false);"
                 "s.onreadystatechange = function () { if (s.readyState === 4) s.abort(); };"
                 "var thrown = 'returned'; try { s.send(); } catch (e) { thrown = e.name; }"
                 "thrown + ' ' + s.readyState + ' ' + s.status"),
              "NetworkError 0 0");
}

// Two requests share one download: aborting one leaves the other its answer.
TEST_F(XhrTest, AbortingOneOfTwoSharingRequestsLeavesTheOther) {
    js("var first = request('GET', 'data.txt', 'first'); first.send();"
       "var second = request('GET', 'data.txt', 'second'); second.send(); first.abort(); take();");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('second load') >= 0"));
    EXPECT_EQ(js("take()"), "second rs2 200;second rs3 200;second progress 5/5;second rs4 200;second load hello");
    EXPECT_EQ(js("first.readyState + ' ' + first.status"), "0 0");
}

// As in a browser, each of these loads: a file cached for "user" leaves no folder for "user/7",
// a folder made for "room/1" no file for "room", and a 300-byte name none at all. Later readers
// of each URL find its answer.
TEST_F(XhrTest, UrlsWhoseCachePathsCollideStillLoad) {
    const std::string longName(300, 'n');
    const std::string paths[] = {"user", "user/7", "room/1", "room", longName};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path.substr(0, 10));
        js("var r = request('GET', 'rest/" + path + "', 'rest'); r.send();");
        ASSERT_TRUE(framesUntil("lines.join().indexOf('rest load') >= 0 || lines.join().indexOf('rest error') >= 0"))
            << js("lines.join(';')");
        EXPECT_EQ(js("take().split(';').filter(function (l) { return / (load|error) /.test(l); }).join(';')"),
                  "rest load at " + path.substr(0, 40));
        EXPECT_EQ(js("var copy; larch_native.readResource('rest/" + path +
                     "', { onSuccess: function (t) { copy = t; }, onError: function () { copy = 'none'; } }, 0, false); copy"),
                  "at " + path.substr(0, 40));
    }
}

}  // namespace
}  // namespace larch::playertest
