/*
 * A background thread takes connections one by one and answers each from a map that the test fills
 * through serve(). The mutex guards that map and the list of requested paths, since both threads
 * touch them. The constructor binds and listens before it starts the thread, so a client may
 * connect as soon as the object exists. The destructor raises a flag that the loop reads between
 * connections, joins the thread and then closes the listener.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) for tests: it answers GET requests from a map of paths
// to replies, one connection at a time, and stops when destroyed. A reply may be cut short after some
// bytes of its body while announcing the full length, as a dropped connection would.
class LoopbackHttpServer {
public:
    struct Reply {
        std::string body;
        int status = 200;
        // With the default, substr() takes the whole body. With a body of 10 bytes and cutAfter 4,
        // Content-Length says 10 but the connection ends after 4.
        std::size_t cutAfter = std::string::npos; // body bytes actually sent
    };

    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so bind() picks a free one and getsockname() writes it back
        // into the address.
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("loopback server: cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }

    ~LoopbackHttpServer() {
        stopping_ = true;
        // The wait lasts until the current poll or the connection in hand is done. Closing the
        // listener earlier would let run() poll a descriptor that is gone.
        thread_.join();
        ::close(listener_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // May be called while the server runs. A second reply for a path replaces the first, but a
    // response already being sent goes on from its own copy.
    void serve(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = std::move(reply);
    }
    void serve(const std::string& path, const std::string& body) { serve(path, Reply{body}); }

    // "http://127.0.0.1:<port>" + folder.
    std::string base(const std::string& folder = "/UPDATE/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + folder;
    }

    // The paths asked so far, in order.
    std::vector<std::string> requests() const {
        // answer() records a path before it sends anything, so a client that has its response
        // finds its request in this copy.
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // An address on which nothing listens: a port that was free a moment ago.
    static std::string closedBase() {
        // This socket is bound but never listens; binding only makes the system name a free port.
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/UPDATE/";
    }

private:
    void run() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 50 ms limit brings the loop back to stopping_ even when no client comes.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            answer(connection);
            ::close(connection);
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[4096];
        // The headers may arrive in several pieces, so reading goes on to the blank line that ends
        // them, or to the size limit. A client silent for two seconds is dropped without a
        // response.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                return;
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // In "GET /UPDATE/a HTTP/1.1" the path starts at 4 and the next space is at 13, which
        // gives the nine characters "/UPDATE/a". The method is not looked at.
        const auto pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        // This 404 stands when the map lacks the path, which is recorded all the same.
        Reply reply{"", 404};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
            if (auto found = replies_.find(path); found != replies_.end())
                reply = found->second;
        }
        const std::string sent = reply.body.substr(0, reply.cutAfter);
        std::string response = "HTTP/1.1 " + std::to_string(reply.status) +
                               (reply.status == 200 ? " OK" : " Error") +
                               "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + sent;
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client's
        // early hang-up into an error return instead of a SIGPIPE that would end the test program.
        std::size_t offset = 0;
        while (offset < response.size()) {
            const ssize_t n =
                ::send(connection, response.data() + offset, response.size() - offset, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            offset += static_cast<std::size_t>(n);
        }
        ::shutdown(connection, SHUT_WR);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic_bool stopping_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
};
