#include <benchmark/benchmark.h>

#include <cmath>

#include "PluginEditor.h"
#include "PluginProcessor.h"

// Cost of one timer tick of the editor and the repaint it causes, with the unit on and warm,
// drawn with JUCE's software renderer into an image of the window's size. The argument is the
// window size in percent (70 opens by default; 100 is the base size).
//
// Goals, steady state: tick and repaint within 1 ms at 100 % and 3 ms at 200 %.
// bench/compare-editor.sh runs this beside a build of an older commit, interleaved.
namespace
{
    // Collects the areas the editor asks to repaint, as a window's peer would.
    class DirtyAreas final : public juce::Component
    {
    public:
        DirtyAreas() { setCachedComponentImage (new Recorder (*this)); setVisible (true); }

        juce::RectangleList<int> areas;

    private:
        struct Recorder final : public juce::CachedComponentImage
        {
            explicit Recorder (DirtyAreas& o) : owner (o) {}
            void paint (juce::Graphics&) override {}
            bool invalidateAll() override                              { owner.areas.add (owner.getLocalBounds()); return true; }
            bool invalidate (const juce::Rectangle<int>& area) override { owner.areas.add (area); return true; }
            void releaseResources() override {}
            DirtyAreas& owner;
        };
    };

    struct Rig
    {
        explicit Rig (int percent)
        {
            processor.editorScale = (float) percent / 100.0f;
            processor.meters.gainReductionDb[0] = 4.0f;
            processor.meters.gainReductionDb[1] = 6.0f;
            editor = std::make_unique<OrvEditor> (processor);
            dirty.setBounds (editor->getLocalBounds());
            dirty.addAndMakeVisible (*editor);
            frame = juce::Image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);

            // Steady state: caches built, springs settled.
            for (int i = 0; i < 300; ++i)
                editor->timerCallback();

            juce::Graphics g (frame);
            editor->paintEntireComponent (g, true);
        }

        // One tick, then the union of what it marked redrawn, clipped as a peer would clip it.
        // Returns the number of pixels marked.
        int64_t tickAndRepaint()
        {
            dirty.areas.clear();
            editor->timerCallback();

            juce::Graphics g (frame);
            g.reduceClipRegion (dirty.areas);
            editor->paintEntireComponent (g, true);

            int64_t pixels = 0;

            for (const auto& r : dirty.areas)
                pixels += r.getWidth() * (int64_t) r.getHeight();

            return pixels;
        }

        ~Rig()
        {
            dirty.removeChildComponent (editor.get());
        }

        OrvProcessor processor;
        DirtyAreas dirty;
        std::unique_ptr<OrvEditor> editor;
        juce::Image frame;
    };

    // Steady state, power on, needles at rest.
    void BM_EditorTickAndRepaint (benchmark::State& state)
    {
        Rig rig ((int) state.range (0));
        int64_t pixels = 0;

        for (auto _ : state)
        {
            pixels += rig.tickAndRepaint();
        }

        state.counters["dirty_px"] = benchmark::Counter ((double) pixels, benchmark::Counter::kAvgIterations);
    }

    // The same with both needles swinging: the reduction follows a slow wave, as music would.
    void BM_EditorTickAndRepaintMovingMeters (benchmark::State& state)
    {
        Rig rig ((int) state.range (0));
        int64_t pixels = 0;
        float phase = 0.0f;

        for (auto _ : state)
        {
            phase += 2.0f * juce::MathConstants<float>::pi * 0.7f / 60.0f;
            rig.processor.meters.gainReductionDb[0] = 6.0f + 6.0f * std::sin (phase);
            rig.processor.meters.gainReductionDb[1] = 6.0f + 6.0f * std::cos (1.3f * phase);

            pixels += rig.tickAndRepaint();
        }

        state.counters["dirty_px"] = benchmark::Counter ((double) pixels, benchmark::Counter::kAvgIterations);
    }

    // The tick alone: springs, needles, lights and the areas they mark, no drawing.
    void BM_EditorTickOnly (benchmark::State& state)
    {
        Rig rig ((int) state.range (0));

        for (auto _ : state)
        {
            rig.dirty.areas.clear();
            rig.editor->timerCallback();
            benchmark::DoNotOptimize (rig.dirty.areas.getNumRectangles());
        }
    }

    // The whole window redrawn, for comparison (what a full repaint after a resize costs
    // once the caches exist).
    void BM_EditorFullPaint (benchmark::State& state)
    {
        Rig rig ((int) state.range (0));

        for (auto _ : state)
        {
            juce::Graphics g (rig.frame);
            rig.editor->paintEntireComponent (g, true);
        }
    }
}

BENCHMARK (BM_EditorTickAndRepaint)->Arg (50)->Arg (70)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTickAndRepaintMovingMeters)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTickOnly)->Arg (100)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorFullPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
