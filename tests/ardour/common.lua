-- Shared by the Ardour check's scripts: the dummy audio engine, and finding the plug-in and
-- its parameters by name. Loaded with dofile from the other scripts.

function orv_start_engine ()
    ARDOUR.config ():set_hide_dummy_backend (false)
    assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
end

function orv_find_plugin (session)
    for t in session:get_tracks ():iter () do
        local i = 0
        while true do
            local proc = t:nth_plugin (i)
            if proc:isnil () then break end
            if proc:display_name () == "Orvane 9170" then return t, proc end
            i = i + 1
        end
    end
    return nil, nil
end

-- The index that LuaAPI's set/get_processor_param take: the n-th control port.
function orv_param_index (proc, name)
    local plug = proc:to_insert ():plugin (0)
    local n = 0
    for j = 0, plug:parameter_count () - 1 do
        if plug:parameter_is_control (j) then
            if plug:parameter_is_input (j) and plug:parameter_label (j) == name then return n end
            n = n + 1
        end
    end
    return -1
end

function orv_wait (seconds)
    os.execute ("sleep " .. tostring (seconds))
end
