#include "engine/SoundEngine.h"
#include "support/TestProductFolder.h"

#include <gtest/gtest.h>

// The synthesiser library is loaded once per process, so this binary holds
// nothing but the failed load.

TEST (LibraryLoadFailure, EveryInstanceReportsTheSameFailureAndNothingRetries)
{
    TestProductFolder product;
    const auto library = product.folder().getChildFile ("libfluidsynth.so.3");
    ASSERT_TRUE (library.replaceWithText ("not a shared object, but it is where the library belongs"));

    SoundEngine first;
    first.start (48000.0);

    const auto status = first.getStatusText();
    const auto expectedStart = "FluidSynth not found: impossible de charger " + library.getFullPathName() + " (erreur ";
    EXPECT_TRUE (status.startsWith (expectedStart)) << status;
    EXPECT_TRUE (status.endsWith (")")) << status;
    EXPECT_GT (status.length(), expectedStart.length() + 1) << "the system's error text is named";
    EXPECT_EQ (first.synth, nullptr);

    // The library file is fixed, but a failed load is never tried again.
    library.deleteFile();

    SoundEngine second;
    second.start (44100.0);
    EXPECT_EQ (second.getStatusText(), status);
    EXPECT_EQ (second.synth, nullptr);

    first.start (44100.0);
    EXPECT_EQ (first.getStatusText(), status);
    EXPECT_EQ (FluidSynthApi::get(), nullptr);
}
