-- Creates a 44.1 kHz session with one stereo track wired to the master bus. With
-- ORV_WITH_PLUGIN=1 the plug-in goes on the track and ORV_PARAMS ("Name=value;Name=value",
-- normalised values) are set through the host before the session is saved.
dofile (os.getenv ("ORV_LUA_DIR") .. "/common.lua")

local dir = os.getenv ("ORV_SESSION_DIR")
local name = os.getenv ("ORV_SESSION_NAME")
orv_start_engine ()

local s = create_session (dir, name, 44100)
assert (s, "cannot create the session")

local tracks = s:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local t = tracks:front ()
local out = t:output ()
out:disconnect_all (nil)
out:connect (out:audio (0), "Master/audio_in 1", nil)
out:connect (out:audio (1), "Master/audio_in 2", nil)

if os.getenv ("ORV_WITH_PLUGIN") == "1" then
    local proc = ARDOUR.LuaAPI.new_plugin (s, "Orvane 9170", ARDOUR.PluginType.VST3, "")
    assert (not proc:isnil (), "the plug-in was not found")
    assert (t:add_processor_by_index (proc, 0, nil, true) == 0, "the plug-in could not be added")

    for pname, value in string.gmatch (os.getenv ("ORV_PARAMS") or "", "([^=;]+)=([^;]+)") do
        local idx = orv_param_index (proc, pname)
        assert (idx >= 0, "no parameter " .. pname)
        assert (ARDOUR.LuaAPI.set_processor_param (proc, idx, tonumber (value)), "cannot set " .. pname)
        print ("set", pname, idx, value)
    end

    -- The plug-in picks the values up on the audio thread; give it time before saving.
    orv_wait (1)
    print ("latency", proc:signal_latency ())
end

s:save_state ("", false, false, false, false, false)
close_session ()
print ("CREATED")
