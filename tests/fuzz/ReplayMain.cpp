// Runs every file of the given corpus folders (or single files) through the state fuzzer's
// check function, without libFuzzer. A failing check aborts with the file's name printed first.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

int main (int argc, char** argv)
{
    juce::Array<juce::File> files;

    for (int i = 1; i < argc; ++i)
    {
        const juce::File f (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));

        if (f.isDirectory())
            files.addArray (f.findChildFiles (juce::File::findFiles, false));
        else if (f.existsAsFile())
            files.add (f);
        else
            std::fprintf (stderr, "not found: %s\n", argv[i]);
    }

    if (files.isEmpty())
    {
        std::fprintf (stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
        return 2;
    }

    files.sort();

    for (const auto& f : files)
    {
        juce::MemoryBlock bytes;

        if (! f.loadFileAsData (bytes))
        {
            std::fprintf (stderr, "cannot read %s\n", f.getFullPathName().toRawUTF8());
            return 2;
        }

        std::fprintf (stderr, "%s\n", f.getFileName().toRawUTF8());
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::printf ("replayed %d inputs\n", files.size());
    return 0;
}
