// The XML-RPC codec (every value kind, faults, texts that are no answer) and
// the proxy against the fake server (each transport fault, limits, refusals).
#include "pyModra/xmlRpc.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "pyModra/ModraDefs.h"
#include "pyModra/testing/modraServerFake.h"

namespace pyModra {
namespace {

using testing::Fault;
using testing::ModraServerFake;

// Compares through the real text, so writer and reader must agree on a value's kind as well as its
// content.
XmlRpcValue roundTrip(const XmlRpcValue& v) { return decodeResponse(encodeResponse(v)); }

TEST(XmlRpcCodec, EveryValueKindComesBackUnchanged) {
  // The numbers sit on both sides of the 32-bit border: the lowest int is still written as <int>,
  // while 1 << 40 needs <i8>. That lowest int is spelled as a difference because the literal
  // 2147483648 does not fit an int. The byte string gives its length 9, as its first byte is a NUL
  // that would end a C string. Nine bytes encode without padding, and "ab" covers the padded form
  // "YWI=".
  const XmlRpcValue values[] = {
      XmlRpcValue(),
      XmlRpcValue(true),
      XmlRpcValue(false),
      XmlRpcValue(0),
      XmlRpcValue(-2147483647 - 1),
      XmlRpcValue(std::int64_t{1} << 40),
      XmlRpcValue(3.25),
      XmlRpcValue(-1e-300),
      XmlRpcValue(""),
      XmlRpcValue("a < b & c > d \"q\" 'a' \n second line\t€"),
      XmlRpcValue(XmlRpcDateTime{"20261231T16:20:00"}),
      XmlRpcValue(XmlRpcBase64{std::string("\0\x01\xff bytes", 9)}),
      XmlRpcValue(XmlRpcBase64{"ab"}),
      XmlRpcValue(XmlRpcArray{}),
      XmlRpcValue(XmlRpcArray{12, "job-1", XmlRpcArray{1.5, XmlRpcValue()}}),
      XmlRpcValue(XmlRpcStruct{{"faultCode", 4}, {"nested", XmlRpcStruct{{"x", "y"}}}, {"", ""}}),
  };
  // Doubles are compared exactly, which works because doubleText writes enough digits to restore
  // the same value.
  for (const XmlRpcValue& v : values) EXPECT_EQ(roundTrip(v), v) << encodeResponse(v);
  const XmlRpcCall call = decodeCall(encodeCall("getJobId", {"tpp.modra", "highs", 3}));
  EXPECT_EQ(call.method, "getJobId");
  EXPECT_EQ(call.params, (XmlRpcArray{"tpp.modra", "highs", 3}));
}

TEST(XmlRpcCodec, ReadsTheFormsOfOtherWriters) {
  // Wraps a value's content in an answer with line breaks between the elements, so each case also
  // shows that the reader passes over white space there.
  const auto answer = [](const std::string& value) {
    return decodeResponse("<?xml version='1.0'?>\n<methodResponse>\n<params>\n<param>\n<value>" + value +
                          "</value>\n</param>\n</params>\n</methodResponse>\n");
  };
  EXPECT_EQ(answer("plain text"), XmlRpcValue("plain text"));  // no type element: a string
  EXPECT_EQ(answer("<i4>-7</i4>"), XmlRpcValue(-7));
  // parseInt trims the blanks and drops the plus sign before it converts.
  EXPECT_EQ(answer("<int> +12 </int>"), XmlRpcValue(12));
  EXPECT_EQ(answer("<boolean>1</boolean>"), XmlRpcValue(true));
  // The XML parser turns "&amp;amp;" into "&amp;"; decoding that again would give "&".
  EXPECT_EQ(answer("<string>&amp;amp;</string>"), XmlRpcValue("&amp;"));  // decoded once
  EXPECT_EQ(answer("<array><data>\n<value><int>6</int></value>\n<value>x</value>\n</data></array>"),
            XmlRpcValue(XmlRpcArray{6, "x"}));
  // The line break inside the digits is skipped. "YWJj" gives "abc", and "ZA" brings twelve bits,
  // of which the first eight are 'd'.
  EXPECT_EQ(answer("<base64>YWJj\nZA==</base64>"), XmlRpcValue(XmlRpcBase64{"abcd"}));
}

// Catches XmlRpcFault alone; a plain XmlRpcError would escape the handler and fail the test.
TEST(XmlRpcCodec, AFaultAnswerIsAnXmlRpcFault) {
  try {
    decodeResponse(encodeFault(4, "Too many parameters."));
    FAIL() << "no fault";
  } catch (const XmlRpcFault& e) {
    EXPECT_EQ(e.faultCode(), 4);
    EXPECT_EQ(e.faultString(), "Too many parameters.");
    EXPECT_STREQ(e.what(), "XML-RPC fault 4: Too many parameters.");
  }
}

TEST(XmlRpcCodec, TextsThatAreNoAnswerAreRefused) {
  std::string deep;
  for (int i = 0; i <= kXmlRpcMaxDepth + 1; ++i) deep += "<value><array><data>";
  // Among these are the first number past the 32-bit range, a type name the reader does not know,
  // two type elements in one value and a fault whose value is a string instead of a struct.
  const std::string cases[] = {
      "",
      "not xml at all",
      "<html><body>502 Bad Gateway</body></html>",
      "<methodResponse/>",
      "<methodResponse><params/></methodResponse>",
      "<methodResponse><params><param><value><int>2147483648</int></value></param></params></methodResponse>",
      "<methodResponse><params><param><value><int>1x</int></value></param></params></methodResponse>",
      "<methodResponse><params><param><value><double>nan</double></value></param></params></methodResponse>",
      "<methodResponse><params><param><value><boolean>2</boolean></value></param></params></methodResponse>",
      "<methodResponse><params><param><value><float>1</float></value></param></params></methodResponse>",
      "<methodResponse><params><param><value><base64>a*b</base64></value></param></params></methodResponse>",
      "<methodResponse><params><param><value><i4>1</i4><i4>2</i4></value></param></params></methodResponse>",
      "<methodResponse><fault><value><string>x</string></value></fault></methodResponse>",
      "<methodResponse><params><param>" + deep + "</param></params></methodResponse>",
      "<methodCall><methodName>x</methodName></methodCall>",
  };
  for (const std::string& text : cases) {
    bool refused = false;
    try {
      decodeResponse(text);
    } catch (const XmlRpcFault&) {
      ADD_FAILURE() << "a fault for " << text;
    } catch (const XmlRpcError&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << text;
  }
  // The writer refuses what the reader would not accept back.
  EXPECT_THROW(encodeResponse(XmlRpcValue(std::numeric_limits<double>::infinity())), XmlRpcError);
}

TEST(XmlRpcProxy, CallsTheServerAndGivesItsAnswer) {
  ModraServerFake server;
  server.answer("knock", {PROBLEM_RUNNING, "", "running"});
  const XmlRpcProxy proxy(server.url());
  EXPECT_EQ(proxy.call("knock", {"job-1"}), XmlRpcValue(XmlRpcArray{PROBLEM_RUNNING, "", "running"}));
  // An ASSERT, since the lines below index the list and must not run when it is empty.
  ASSERT_EQ(server.calls().size(), 1u);
  EXPECT_EQ(server.calls()[0].method, "knock");
  EXPECT_EQ(server.calls()[0].params, XmlRpcArray{"job-1"});
}

TEST(XmlRpcProxy, RefusesAddressesAndArgumentsItCannotSend) {
  // In order: no scheme, a host and port without a scheme, two schemes other than http and https,
  // and two addresses whose host is empty.
  for (const char* url : {"", "127.0.0.1:80/RPC2", "file:///etc/passwd", "ftp://127.0.0.1/", "http://", "http:///x"}) {
    EXPECT_THROW(XmlRpcProxy{url}, XmlRpcError) << url;
  }
  ModraServerFake server;
  EXPECT_THROW(XmlRpcProxy(server.url()).call("knock", {XmlRpcValue()}), XmlRpcError);
  // The refusal came before anything was sent.
  EXPECT_TRUE(server.calls().empty());
}

TEST(XmlRpcProxy, EveryTransportFaultIsAnXmlRpcError) {
  ModraServerFake server;
  XmlRpcSettings quick;
  // The default idle limit is five minutes; one second lets the silent server case end soon.
  quick.idleTimeout = std::chrono::milliseconds(1000);
  const XmlRpcProxy proxy(server.url(), quick);
  // The expected words show which step of the call failed: the status test, the XML parser, the
  // fault answer, or the request itself, whose errors are worded "failed".
  const struct {
    Fault fault;
    const char* says;
  } cases[] = {{Fault::http500, "HTTP status 500"},
               {Fault::garbage, "no XML"},
               {Fault::fault, "XML-RPC fault 4: fake fault"},
               {Fault::drop, "failed"},
               {Fault::silence, "failed"}};
  for (const auto& c : cases) {
    server.fail("knock", c.fault);
    const auto start = std::chrono::steady_clock::now();
    try {
      proxy.call("knock", {"job-1"});
      ADD_FAILURE() << "accepted";
    } catch (const XmlRpcError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    // A generous bound for slow machines, yet far below the default idle limit, so it notices when
    // the setting is not applied.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
  // Nobody listening.
  // Port 1 of the loopback: nobody listens there.
  const int freePort = 1;
  EXPECT_THROW(XmlRpcProxy("http://127.0.0.1:" + std::to_string(freePort) + "/RPC2").call("knock", {"j"}), XmlRpcError);
}

TEST(XmlRpcProxy, CapsTheAnswerAndFollowsNoRedirect) {
  ModraServerFake server;
  // The answer holds 100000 characters, twice the limit of 50000 set below. The same answer then
  // passes under the default limit, so it is the cap that refuses it.
  server.answer("getSolutions", {MODRASERVER_OK, "", std::string(100000, 'x')});
  XmlRpcSettings small;
  small.maxAnswerBytes = 50000;
  EXPECT_THROW(XmlRpcProxy(server.url(), small).call("getSolutions", {"j"}), XmlRpcError);
  EXPECT_NO_THROW(XmlRpcProxy(server.url()).call("getSolutions", {"j"}));

  httplib::Server redirecting;
  // Status 307 asks the client to repeat the same POST at the new address, so a proxy that
  // followed it would reach the fake server with a complete call.
  redirecting.Post("/RPC2",
                   [&](const httplib::Request&, httplib::Response& rs) { rs.set_redirect(server.url(), 307); });
  const int port = redirecting.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop, so it needs its own thread; the port is bound before that
  // and already known here.
  std::thread serving([&] { redirecting.listen_after_bind(); });
  while (!redirecting.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The calls above were counted too, so the check compares with this number instead of zero.
  const std::size_t before = server.calls().size();
  // EXPECT rather than ASSERT here: an early return would skip stop and join, and destroying a
  // thread that is still joinable ends the program.
  EXPECT_THROW(XmlRpcProxy("http://127.0.0.1:" + std::to_string(port) + "/RPC2").call("knock", {"j"}), XmlRpcError);
  EXPECT_EQ(server.calls().size(), before);
  redirecting.stop();
  serving.join();
}

}  // namespace
}  // namespace pyModra
