// The peer of the corpus benchmark: GMime 3 parses every file of a folder, reads the
// main headers and decodes every leaf part (text converted to UTF-8).
#include <gmime/gmime.h>

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Totals is shared by every file of the run. parts counts leaf parts and is printed. bytes adds up
// decoded and header lengths and is not printed.
struct Totals {
    long long bytes = 0;
    long long parts = 0;
};

// Callback for g_mime_message_foreach. data points to the run's Totals.
void DecodePart(GMimeObject* /*parent*/, GMimeObject* part, gpointer data)
{
    auto* totals = static_cast<Totals*>(data);
    // An attached message is walked with the same callback. The enclosing message part itself is
    // not counted.
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        if (inner)
            g_mime_message_foreach(inner, DecodePart, data);
        return;
    }
    // Multiparts are skipped here because foreach already visits their children.
    if (!GMIME_IS_PART(part))
        return;
    ++totals->parts;
    // A text part is converted to UTF-8 into a newly allocated string, which is freed below.
    if (GMIME_IS_TEXT_PART(part)) {
        char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        if (text)
            totals->bytes += static_cast<long long>(strlen(text));
        g_free(text);
        return;
    }
    // For any other leaf, the content is decoded from its transfer encoding into a memory stream,
    // and the decoded length is counted.
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (!content)
        return;
    GMimeStream* sink = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, sink);
    totals->bytes += g_mime_stream_length(sink);
    g_object_unref(sink);
}

void ReadHeaders(GMimeMessage* message, Totals& totals)
{
    const char* subject = g_mime_message_get_subject(message);
    totals.bytes += subject ? static_cast<long long>(strlen(subject)) : 0;
    for (InternetAddressList* list : {g_mime_message_get_from(message), g_mime_message_get_to(message),
                                      g_mime_message_get_cc(message)}) {
        // FALSE asks for the display form without encoding it back into encoded words.
        char* text = list ? internet_address_list_to_string(list, nullptr, FALSE) : nullptr;
        totals.bytes += text ? static_cast<long long>(strlen(text)) : 0;
        g_free(text);
    }
    GDateTime* date = g_mime_message_get_date(message);
    // Only the presence of a parsed date is counted.
    totals.bytes += date ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mime_gmime_peer DIR\n");
        return 2;
    }
    g_mime_init();
    const std::string dir = argv[1];
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            // Keeps only names longer than the bare ".eml" suffix.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".eml") == 0)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // Sorting makes the file order the same on every run, whatever order readdir returns.
    std::sort(files.begin(), files.end());
    Totals totals;
    for (const std::string& path : files) {
        GError* error = nullptr;
        GMimeStream* stream = g_mime_stream_fs_open(path.c_str(), O_RDONLY, 0, &error);
        // A file that cannot be opened ends the whole run with status 1.
        if (!stream) {
            g_clear_error(&error);
            return 1;
        }
        // The buffer stream reads the file in blocks for the parser. The three objects are
        // released after the message, in reverse order of creation.
        GMimeStream* buffered = g_mime_stream_buffer_new(stream, GMIME_STREAM_BUFFER_BLOCK_READ);
        GMimeParser* parser = g_mime_parser_new_with_stream(buffered);
        GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
        // A file that does not parse is skipped, but it is still counted in the message total
        // printed below.
        if (message) {
            ReadHeaders(message, totals);
            g_mime_message_foreach(message, DecodePart, &totals);
            g_object_unref(message);
        }
        g_object_unref(parser);
        g_object_unref(buffered);
        g_object_unref(stream);
    }
    std::printf("%zu messages, %lld parts\n", files.size(), totals.parts);
    g_mime_shutdown();
    return 0;
}
