// Writes a mailbox of generated messages: usage generate_mailbox FILE COUNT [SEED [short]].
// Sizes are mixed: most messages are a few kilobytes, some tens, a few around a hundred,
// about 10 KB on average. Bodies hold escaped ">From " lines and converted-attachment lines
// now and then, as real mailboxes do. With "short", every body is one or two lines and the
// dates spread over twenty years: a mailbox of a million messages for the list benchmarks
// stays under a gigabyte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Deterministic xorshift generator, so a given seed always produces the same mailbox and benchmark
// runs compare like with like.
class Random {
public:
    // A seed of 0 gives state 1 rather than 0. That matters because a zero state would stay zero
    // through every shift-xor step.
    explicit Random(uint64_t seed) : state_(seed * 2654435761u + 1) {}
    uint64_t Next()
    {
        // Each shift-xor step can be undone, so a nonzero state never turns into zero.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Takes the remainder of a 64-bit draw. n must be positive, because an n of 0 would divide by
    // zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

const char* const kWords[] = {"mail", "store", "index", "the", "of", "and", "message", "report", "meeting", "friday",
                              "please", "thanks", "regards", "project", "update", "from", "budget", "draft", "review",
                              "tomorrow", "attached", "question", "answer", "server", "quarter", "numbers"};
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// In full mode, kind 0..74 gives 1000..9999 bytes (75%), 75..98 gives 9000..30999 (24%), and 99
// gives 50000..149999 (1%). Short bodies are 40..119 bytes.
int BodySize(Random& random, bool shortBodies)
{
    if (shortBodies)
        return 40 + random.Below(80);
    const int kind = random.Below(100);
    if (kind < 75)
        return 1000 + random.Below(9000);
    if (kind < 99)
        return 9000 + random.Below(22000);
    return 50000 + random.Below(100000);
}

// Appends whole words, each followed by a space, until the line holds at least width characters. A
// line can therefore run past width by up to one word. With a width of 0, only the CRLF is
// written.
void AppendLine(std::string& out, Random& random, int width)
{
    const size_t start = out.size();
    while (out.size() - start < static_cast<size_t>(width)) {
        out += kWords[random.Below(kWordCount)];
        out += ' ';
    }
    out += "\r\n";
}

// Without spread, the date is fixed and only the time comes from n: n = 23 gives 13:33:00. With
// spread, the day stays within 1..28 so every month is valid, and the year is one of twenty.
std::string DateText(Random& random, int n, bool spread)
{
    if (!spread)
        return "Mon, 04 Mar 2024 " + std::to_string(10 + n % 10) + ":" + std::to_string(10 + n % 50) + ":00 +0000";
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%d %s %d %02d:%02d:%02d +0000", 1 + random.Below(28), kMonths[random.Below(12)],
                  2004 + random.Below(20), random.Below(24), random.Below(60), random.Below(60));
    return text;
}

void AppendMessage(std::string& out, Random& random, int n, bool shortBodies)
{
    // The sender is drawn once so the separator line, Return-Path and From header all name the
    // same user.
    const int sender = random.Below(500);
    out += "From user" + std::to_string(sender) + "@example.com Mon, 04 Mar 2024 10:00:00 +0000\r\n";
    out += "Return-Path: <user" + std::to_string(sender) + "@example.com>\r\n";
    out += "Received: from mx.example.com by mail.example.net; Mon, 04 Mar 2024 10:00:00 +0000\r\n";
    out += "Message-ID: <" + std::to_string(n) + ".generated@example.com>\r\n";
    out += "From: \"User " + std::to_string(sender) + "\" <user" + std::to_string(sender) + "@example.com>\r\n";
    out += "To: Reader <reader@example.net>\r\n";
    out += "Subject: ";
    // AppendLine ends the Subject with its own CRLF.
    AppendLine(out, random, 20 + random.Below(40));
    out += "Date: " + DateText(random, n, shortBodies) + "\r\n";
    out += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\nX-Priority: 3\r\n";
    out += random.Below(2) ? "Status: U\r\n" : "Status: R\r\n";
    out += "\r\n";
    // The target size is taken after the headers, so it counts only the body. The last line may
    // overshoot it.
    const size_t end = out.size() + static_cast<size_t>(BodySize(random, shortBodies));
    while (out.size() < end) {
        // Out of 400 draws, 0 gives an escaped separator line, 1 gives a converted-attachment
        // line, and any other value gives a text line.
        const int kind = random.Below(400);
        if (kind == 0)
            out += ">From the desk of someone\r\n";
        else if (kind == 1)
            out += "Attachment Converted: \"/home/reader/attach/file" + std::to_string(n) + ".pdf\"\r\n";
        else
            AppendLine(out, random, 40 + random.Below(36));
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE COUNT [SEED [short]]\n", argv[0]);
        return 2;
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    // A count that does not parse becomes 0, which leaves an empty file.
    const int count = std::atoi(argv[2]);
    Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    const bool shortBodies = argc > 4 && std::string(argv[4]) == "short";
    std::string chunk;
    for (int n = 1; n <= count; ++n) {
        AppendMessage(chunk, random, n, shortBodies);
        // Writes every 8 MiB (8u << 20 = 8388608 bytes) and after the last message, so memory
        // stays bounded however many messages are asked for.
        if (chunk.size() > (8u << 20) || n == count) {
            if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
                std::perror(argv[1]);
                return 1;
            }
            chunk.clear();
        }
    }
    // Data still buffered is flushed at fclose, so a failure there also ends with exit status 1.
    return std::fclose(file) == 0 ? 0 : 1;
}
