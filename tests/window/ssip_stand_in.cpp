// A stand-in for speech-dispatcher, for the window's tests: listens on a
// unix socket, answers the SSIP lines a client sends as the service does,
// and writes each text it is asked to speak to a file, a line each, with
// "(cancel)" for every cancel, and with --priorities also "(priority
// text)" and the like for every priority set. It serves one client after
// another until it is killed. Given ANSWERS, it answers only that many
// lines of all its clients and then goes silent, reading on, as a service
// whose sound cannot open does (0: it accepts and never answers).
// Usage: ssip_stand_in [--priorities] SOCKET_PATH SPOKEN_FILE [ANSWERS]
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

long answers_left = -1;  // -1: no end
bool notes_priorities = false;
constexpr const char priority_command[] = "SET SELF PRIORITY ";

bool send_text(int fd, const std::string& text) {
    if (answers_left == 0) return true;
    if (answers_left > 0) --answers_left;
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void note(std::FILE* spoken, const std::string& text) {
    std::fprintf(spoken, "%s\n", text.c_str());
    std::fflush(spoken);
}

// One connection's state: a message being received, or commands.
struct session {
    int fd = -1;
    std::FILE* spoken = nullptr;
    bool receiving = false;
    std::string message;
    int next_id = 1;

    void take_message_line(const std::string& line) {
        if (line == ".") {
            receiving = false;
            note(spoken, message);
            send_text(fd, "225-" + std::to_string(next_id++) + "\r\n225 OK MESSAGE QUEUED\r\n");
            return;
        }
        // A line that begins with a dot has it doubled.
        message += (message.empty() ? "" : " ") + line.substr(line.rfind("..", 0) == 0 ? 1 : 0);
    }

    // False once the client said goodbye.
    bool take_command(std::string command) {
        for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (notes_priorities && command.rfind(priority_command, 0) == 0) {
            std::string priority = command.substr(sizeof priority_command - 1);
            for (char& c : priority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            note(spoken, "(priority " + priority + ")");
        }
        if (command.rfind("SPEAK", 0) == 0) {
            receiving = true;
            message.clear();
            send_text(fd, "230 OK RECEIVING DATA\r\n");
        } else if (command.find("CLIENT_NAME") != std::string::npos) {
            send_text(fd, "208 OK CLIENT NAME SET\r\n");
        } else if (command.rfind("CANCEL", 0) == 0) {
            note(spoken, "(cancel)");
            send_text(fd, "210 OK CANCELED\r\n");
        } else if (command.rfind("QUIT", 0) == 0) {
            send_text(fd, "231 HAPPY HACKING\r\n");
            return false;
        } else {
            send_text(fd, "200 OK\r\n");
        }
        return true;
    }
};

void serve(int fd, std::FILE* spoken) {
    session talk;
    talk.fd = fd;
    talk.spoken = spoken;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            // Silent: what comes is neither answered nor done.
            if (answers_left == 0) continue;
            if (talk.receiving)
                talk.take_message_line(line);
            else if (!talk.take_command(std::move(line)))
                return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--priorities") == 0) {
        notes_priorities = true;
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: ssip_stand_in [--priorities] SOCKET_PATH SPOKEN_FILE [ANSWERS]\n");
        return 64;
    }
    if (argc == 4) answers_left = std::strtol(argv[3], nullptr, 10);
    std::FILE* spoken = std::fopen(argv[2], "w");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", argv[1]);
    unlink(argv[1]);
    if (spoken == nullptr || listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0) {
        std::perror("ssip_stand_in");
        return 1;
    }
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        serve(client, spoken);
        close(client);
    }
}
